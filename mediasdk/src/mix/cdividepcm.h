#ifndef CDIVIDEPCM_H
#define CDIVIDEPCM_H

#include "cgrowbuffer.h"
#include "cringbuffer.h"
#include "csdlthread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Takes PCM in blocks of any length and hands it on in blocks of exactly
// 2048 values, one every 23 ms, on the thread "DividePCM::DivideThread".
// An output block carries the time stamp of the input block taken in the
// same pass plus 23 ms for each block already handed on in that pass;
// values left over go out with a later input block's time stamp.
class DividePCM
{
public:
    static constexpr int RingCapacity = 10;
    static constexpr int BlockValues = 2048;
    static constexpr int BlockMs = 23;

    using Output = std::function<void(const short *, int, int64_t)>;

    explicit DividePCM(Output output);
    DividePCM(const DividePCM &) = delete;
    DividePCM &operator=(const DividePCM &) = delete;
    ~DividePCM();

    // A start while the thread runs changes nothing.
    int StartAudioDivide();
    int StopAudioDivide();
    int AddDivideData(const short *pcm, int count, int64_t ptsMs);

    // Values kept for the next input block.
    int PendingValues() const { return m_pending; }

    // One pass of the thread: takes one queued block and hands on what it
    // completes, pausing 23 ms after every block; false when none was queued.
    bool DivideStep();

private:
    struct Block
    {
        CGrowBuffer<short> data;
        int64_t ptsMs = 0;
    };

    void DivideThread();

    Output m_output;
    CSdlThread m_thread;
    std::atomic<int> m_stop {-1};
    std::mutex m_lock;
    CRingBuffer<Block> m_ring {RingCapacity, "divide pcm"};
    Block m_current;
    CGrowBuffer<short> m_accumulated;
    std::atomic<int> m_pending {0};
};

#endif // CDIVIDEPCM_H
