#ifndef BITRATECOUNTER_H
#define BITRATECOUNTER_H

#include <cstdint>

namespace mivon {

class BitrateCounterObserver
{
public:
    virtual ~BitrateCounterObserver() = default;
    virtual void OnBitrate(int bytesPerSecond) = 0;
};

// Counts bytes and reports, on the first count at least a second after the
// last report, the bytes per whole second elapsed since then.
class BitrateCounter
{
public:
    explicit BitrateCounter(BitrateCounterObserver *observer = nullptr);
    virtual ~BitrateCounter() = default;

    void AddBytes(uint32_t n);

    // The 32-bit millisecond tick the counter measures with.
    static uint32_t TickCount();

private:
    uint32_t m_start;
    uint32_t m_total = 0;
    BitrateCounterObserver *m_observer;
};

} // namespace mivon

#endif // BITRATECOUNTER_H
