#pragma once

#include "mivonlive_export.h"

#include <atomic>

// The level of captured audio, 0 to 100, as the capturers report it: each
// block's level goes into a ring of the last ten, whose average is the
// capturer's `sampleVolume`.
//
// One thread records (the one that delivers the blocks) while the owner's
// thread reads the average; entries and index are single atomic ints, so the
// average may mix old and new entries but never reads torn ones.
class MIVONLIVE_EXPORT HxAudioLevelMeter
{
public:
    static constexpr int RingSize = 10;

    // 500 times the mean magnitude of the values over full scale, at most 100
    // (a fifth of full scale reads 100); 0 for an empty block. The sum is
    // taken in 64 bits, so blocks of any length are measured right.
    static int level(const short *samples, int count);

    void record(int level);
    void recordBlock(const short *samples, int count) { record(level(samples, count)); }
    // The integer mean of the ring.
    int average() const;

private:
    std::atomic<int> m_levels[RingSize] = {};
    std::atomic<int> m_index {0};
};
