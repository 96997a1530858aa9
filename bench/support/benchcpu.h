#pragma once

// CPU time beside wall time: whether a side that takes longer under load does
// more work or waits more (for its own other threads, for a frame, for the
// processor it was taken off), in ns.
#include <ctime>

namespace benchcpu {

inline long long clockNs(clockid_t clock)
{
    timespec at {};
    clock_gettime(clock, &at);
    return at.tv_sec * 1000000000LL + at.tv_nsec;
}

// All threads of the process, the render and loader threads too.
inline long long processNs()
{
    return clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

// The calling thread alone.
inline long long threadNs()
{
    return clockNs(CLOCK_THREAD_CPUTIME_ID);
}

} // namespace benchcpu
