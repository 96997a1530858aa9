#include "sdkclock.h"

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace {

uint32_t steadyTick()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

uint32_t tickOffset()
{
    static const uint32_t offset = [] {
        const char *start = std::getenv("HX_SDK_CLOCK_START_TICK");
        if (!start || !*start)
            return uint32_t(0);
        char *end = nullptr;
        const unsigned long long value = std::strtoull(start, &end, 10);
        if (*end)
            return uint32_t(0);
        return static_cast<uint32_t>(value) - steadyTick();
    }();
    return offset;
}

std::mutex clockLock;
uint32_t lastTick = 0;
uint64_t wrapCount = 0;

} // namespace

uint64_t GetCurrentTimeMs()
{
    const uint32_t offset = tickOffset();
    // The tick is read under the lock, so a reader can never combine the new
    // tick with the old wrap count (which would step the clock back 49 days).
    std::lock_guard<std::mutex> guard(clockLock);
    const uint32_t tick = steadyTick() + offset;
    const uint32_t previous = lastTick;
    lastTick = tick;
    if (tick < previous && previous > 0xF0000000u && tick < 0x0FFFFFFFu)
        ++wrapCount;
    return (wrapCount << 32) + tick;
}
