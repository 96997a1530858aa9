#ifndef SDKCLOCK_H
#define SDKCLOCK_H

#include <cstdint>

// The SDK's millisecond clock: a 32-bit tick counter (milliseconds of the
// monotonic clock, wrapping every 49.7 days) extended to 64 bits by counting
// its wraps. Every time stamp inside the SDK comes from it.
//
// Test hook: when the environment variable HX_SDK_CLOCK_START_TICK holds a
// number at the first read, the 32-bit tick starts from that value (for
// example 4294966296 to see the wrap one second later).
uint64_t GetCurrentTimeMs();

#endif // SDKCLOCK_H
