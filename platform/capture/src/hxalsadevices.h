#pragma once

#include <string>
#include <vector>

// The ALSA capture devices that /proc/asound lists, for machines without a
// PulseAudio server.
struct HxAlsaDevice
{
    std::string name; // "<card name>: <device name>"
    std::string url; // "plughw:<card>,<device>": converts rate and channels
};

class HxAlsaDevices
{
public:
    // procRoot: the folder that holds "asound" ("/proc" on a real system).
    static std::vector<HxAlsaDevice> list(const std::string &procRoot = "/proc");
};
