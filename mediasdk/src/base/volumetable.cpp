/*
 * Computes the volume gains once, on first use, and answers lookups from the table.
 */
#include "volumetable.h"

#include <array>
#include <cmath>

namespace {
std::array<double, 101> table;

void build()
{
    table[0] = 0.0;
    for (int v = 1; v <= 100; ++v)
        table[v] = std::pow(10.0, -(100 - v) * (70.0 / 101.0) / 20.0);
}
} // namespace

void BuildVolumeTable()
{
    // The initialiser of a static runs once, even when several threads arrive together.
    static const bool built = (build(), true);
    (void)built;
}

double VolumeGain(int volume)
{
    BuildVolumeTable();
    if (volume < 0)
        volume = 0;
    if (volume > 100)
        volume = 100;
    return table[volume];
}
