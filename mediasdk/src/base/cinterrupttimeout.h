#ifndef CINTERRUPTTIMEOUT_H
#define CINTERRUPTTIMEOUT_H

#include <atomic>
#include <cstdint>

// What FFmpeg's interrupt callback gets: the owner stamps the start time
// right before each blocking call, and the call is given up once it has
// blocked for longer than the time-out (0: never).
struct CInterruptTimeout
{
    std::atomic<int64_t> startTime {0};
    std::atomic<int> timeoutMs {5000};

    void start();
};

// FFmpeg's AVIOInterruptCB callback: 1 aborts the blocking call.
int InterruptCallback(void *record);

#endif // CINTERRUPTTIMEOUT_H
