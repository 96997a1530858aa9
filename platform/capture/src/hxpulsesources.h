#pragma once

#include <string>
#include <vector>

// The capture sources of the PulseAudio server the process would talk to
// (PULSE_SERVER or the user's default), without the monitors of outputs.
struct HxPulseSource
{
    std::string name; // what the "pulse" input opens
    std::string description; // what the system shows
};

class HxPulseSources
{
public:
    // false when no server answers within the time-out (nothing is started).
    static bool list(std::vector<HxPulseSource> &sources, int timeoutMs = 2000);
};
