#ifndef CVIDEOENCODER_H
#define CVIDEOENCODER_H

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

// Turns I420 pictures into H.264 packets on "VideoEncoder::VideoEncodeThread",
// with the codec context that the pusher opened. Pictures wait in a ring of
// ten ("yuv data"): a slow encoder loses the oldest ones. A stop encodes the
// pictures still in the ring and drains the encoder, which is then flushed
// for a later start (encoders that cannot be flushed keep their last frames).
class CVideoEncoder
{
public:
    // Gets each packet (stream index 0) with the time stamp of the picture
    // it encodes; the packet is released when the handler returns.
    using PacketHandler = std::function<void(AVPacket *packet, int64_t ptsMs)>;
    // Gets, after each picture, the lowest time stamp a packet to come can
    // carry (the inputs' time stamps rising), so that the pusher need not
    // wait for the next packet to know that nothing comes before it.
    using HorizonHandler = std::function<void(int64_t ptsMs)>;

    static constexpr int RingCapacity = 10;
    // Longest idle wait of the thread for a picture.
    static constexpr int IdleWaitMs = 20;

    CVideoEncoder(AVCodecContext *context, PacketHandler handler);
    CVideoEncoder(const CVideoEncoder &) = delete;
    CVideoEncoder &operator=(const CVideoEncoder &) = delete;
    ~CVideoEncoder();

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Copies width*height*3/2 bytes; false for a picture of another size
    // than the encoder's, which it would read past the end of.
    bool AddVideo(const uint8_t *picture, int width, int height, int64_t ptsMs);

    // Before StartEncode.
    void SetHorizonHandler(HorizonHandler handler) { m_horizon = std::move(handler); }

    int StartEncode();
    void StopEncode();
    bool IsStarted() const { return m_started; }

private:
    struct Picture
    {
        CGrowBuffer<uint8_t> data;
        int64_t ptsMs = 0;
    };

    bool pop(int64_t &ptsMs, bool wait);
    void VideoEncodeProcess();
    bool encode(AVFrame *frame, AVPacket *packet, CGrowBuffer<uint8_t> &converted, int64_t ptsMs);
    bool drain(AVPacket *packet);
    void drainAtStop(AVFrame *frame, AVPacket *packet, CGrowBuffer<uint8_t> &converted);

    CSdlThread m_thread;
    std::mutex m_lock;
    std::condition_variable m_added;
    const PacketHandler m_handler;
    HorizonHandler m_horizon;
    AVCodecContext *const m_context;
    const int m_width;
    const int m_height;
    std::atomic<bool> m_started {false};
    std::atomic<int> m_stop {-1};
    CRingBuffer<Picture> m_ring {RingCapacity, "yuv data"};
    CGrowBuffer<uint8_t> m_work;

    // Pictures in, packets out, and the time stamps of the pictures inside
    // the encoder: the encoder's presentation times must keep rising across
    // restarts, and each packet carries its own picture's time stamp.
    int64_t m_picturesSent = 0;
    int64_t m_packetsOut = 0;
    std::deque<int64_t> m_pending;
};

#endif // CVIDEOENCODER_H
