#ifndef CAUDIOENCODER_H
#define CAUDIOENCODER_H

#include "cgrowbuffer.h"
#include "cringbuffer.h"
#include "csdlthread.h"
#include "ffmpegptr.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

struct SpeexPreprocessState_;

// Turns blocks of interleaved 16-bit PCM into AAC packets on
// "AudioEncode::EncodeThread", with the codec context that the pusher
// opened. Blocks wait in a ring of ten ("pcm data"), are joined and cut
// into encoder frames, optionally denoised, converted to the encoder's
// sample format and encoded. A stop encodes what is still in the ring and
// drains the encoder, so no sound fed before it is lost.
class CAudioEncoder
{
public:
    // Gets each packet (stream index 1) with the time stamp of the PCM block
    // whose arrival completed its frame.
    using PacketHandler = std::function<void(AVPacket *packet, int64_t ptsMs)>;
    // Gets, after each block, the lowest time stamp a packet to come can
    // carry (the inputs' time stamps rising), so that the pusher need not
    // wait for the next packet to know that nothing comes before it.
    using HorizonHandler = std::function<void(int64_t ptsMs)>;

    static constexpr int RingCapacity = 10;
    // Longest idle wait of the thread for a block.
    static constexpr int IdleWaitMs = 20;

    CAudioEncoder(AVCodecContext *context, PacketHandler handler);
    CAudioEncoder(const CAudioEncoder &) = delete;
    CAudioEncoder &operator=(const CAudioEncoder &) = delete;
    ~CAudioEncoder();

    // count: 16-bit values, all channels counted.
    bool AddAudio(const short *pcm, int count, int64_t ptsMs);
    // Takes effect with the next frame.
    void SetNoiseSuppression(bool on) { m_noiseSuppression = on; }

    // Before StartEncode.
    void SetHorizonHandler(HorizonHandler handler) { m_horizon = std::move(handler); }

    int StartEncode();
    void StopEncode();
    bool IsStarted() const { return m_started; }

private:
    struct Block
    {
        CGrowBuffer<int16_t> data;
        int64_t ptsMs = 0;
    };

    bool pop(int64_t &ptsMs, bool wait);
    void AudioEncodeProcess();
    void encodeOne(AVFrame *frame, AVPacket *packet, int16_t *samples, int64_t ptsMs, int sampleCount);
    void encodeFrame(AVFrame *frame, AVPacket *packet, const int16_t *samples, int64_t ptsMs, int sampleCount);
    bool receivePackets(AVPacket *packet, int64_t fallbackPtsMs);
    void drainAtStop(AVFrame *frame, AVPacket *packet);

    CSdlThread m_thread;
    std::mutex m_lock;
    std::condition_variable m_added;
    const PacketHandler m_handler;
    HorizonHandler m_horizon;
    AVCodecContext *const m_context;
    const int m_frameSize;
    const int m_channels;
    std::atomic<bool> m_started {false};
    std::atomic<int> m_stop {-1};
    CRingBuffer<Block> m_ring {RingCapacity, "pcm data"};
    CGrowBuffer<int16_t> m_work;
    CGrowBuffer<int16_t> m_accumulated;
    std::atomic<bool> m_noiseSuppression {false};
    SpeexPreprocessState_ *m_suppressor = nullptr;
    SwrContextPtr m_convert;

    int64_t m_samplesSent = 0;
    int64_t m_lastSentPtsMs = 0;
    int64_t m_packetsOut = 0;
    int64_t m_previousPtsMs = 0;
    std::deque<int64_t> m_pending;
};

#endif // CAUDIOENCODER_H
