/*
 * Limits how long a blocking FFmpeg call may last: start() stamps the clock, and InterruptCallback
 * compares the time since then with the limit.
 */
#include "cinterrupttimeout.h"

#include "sdkclock.h"

void CInterruptTimeout::start()
{
    startTime = static_cast<int64_t>(GetCurrentTimeMs());
}

int InterruptCallback(void *record)
{
    auto *timeout = static_cast<CInterruptTimeout *>(record);
    if (!timeout || timeout->timeoutMs == 0)
        return 0;
    const int64_t elapsed = static_cast<int64_t>(GetCurrentTimeMs()) - timeout->startTime;
    // Strictly longer: with a limit of 5000, 5000 ms elapsed continues and 5001 aborts.
    return elapsed > timeout->timeoutMs ? 1 : 0;
}
