// Linked into every benchmark: the load average printed as the process ends,
// beneath the ratios, so that a figure is read together with how busy the
// machine was while it was measured (one ratio under a load of 15 tells
// nothing about the quiet machine, and the other way round).
#include <cstdio>

namespace {

struct LoadAtExit
{
    ~LoadAtExit()
    {
        if (std::FILE *f = std::fopen("/proc/loadavg", "r")) {
            double one = 0, five = 0, fifteen = 0;
            if (std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen) == 3)
                std::printf("load average at the end: %.2f %.2f %.2f (1, 5, 15 min)\n", one, five, fifteen);
            std::fclose(f);
        }
        std::fflush(stdout);
    }
} loadAtExit;

} // namespace
