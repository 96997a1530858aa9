#ifndef CSTREAMPUSHER_H
#define CSTREAMPUSHER_H

#include "cgrowbuffer.h"
#include "cinterrupttimeout.h"
#include "cringbuffer.h"
#include "csdlthread.h"
#include "ffmpegptr.h"
#include "mediasdk.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The sending end of a push session: an FLV output on an RTMP URL with one
// H.264 stream (index 0) and one AAC stream (index 1). It opens both
// encoders, whose codec contexts the encoder threads then use; the session
// queues their packets here, and the push thread writes them interleaved by
// time stamp, dropping non-key video frames while the video backlog is long.
// A packet goes out as soon as no packet of the other stream can come before
// it: the other ring holds a later one, or the other encoder's horizon (the
// lowest time stamp it can still give) has passed it. A stop sends what the
// rings still hold. FLV time stamps count from the first packet sent.
// A second thread publishes the frames and bytes sent each second, and a
// watchdog reports when no picture or no PCM has come in for ten seconds.
class CStreamPusher
{
public:
    struct Settings
    {
        std::string url;
        int timeoutMs = 5000;
        int audioBitRate = 64000;
        int sampleRate = 44100;
        int channelLayout = 3;
        int width = 1280;
        int height = 720;
        int frameRate = 15;
        int videoBitRate = 300000;
        int encodeType = VIDEO_ENCODE_SOFTWARE;
    };

    static constexpr int VideoRingCapacity = 50;
    static constexpr int AudioRingCapacity = 130;
    static constexpr int64_t NoDataTimeoutMs = 10000;
    // Longest idle wait of the push thread, and so the watchdog's granularity.
    static constexpr int IdleWaitMs = 100;

    // reportError posts the session's info event (object type 1, info type
    // 3) with the given code.
    CStreamPusher(const Settings &settings, std::function<void(int code)> reportError);
    CStreamPusher(const CStreamPusher &) = delete;
    CStreamPusher &operator=(const CStreamPusher &) = delete;
    ~CStreamPusher();

    // Opens the encoders, connects and writes the header; 0 or -1.
    int InitPushStream();
    int StartPushStream();
    // Ends the threads and closes the encoders and the output; the pusher
    // cannot start again afterwards.
    void StopPushStream();
    bool IsInitialised() const { return m_initialised; }
    bool IsRunning() const { return m_stop == 0; }

    AVCodecContext *VideoCodecContext() const { return m_videoCodec.get(); }
    AVCodecContext *AudioCodecContext() const { return m_audioCodec.get(); }
    AVFormatContext *OutputContext() const { return m_output.get(); }

    // Encoder threads, through the session.
    void QueueVideoPacket(const AVPacket &packet, int64_t ptsMs);
    void QueueAudioPacket(const AVPacket &packet, int64_t ptsMs);
    void ClearRings();
    // Whoever adds raw pictures or PCM to the session.
    void NoteVideoArrival(int64_t ptsMs);
    void NoteAudioArrival(int64_t ptsMs);
    // Encoder threads: no packet they queue from now on has a time stamp
    // below ptsMs.
    void NoteVideoHorizon(int64_t ptsMs);
    void NoteAudioHorizon(int64_t ptsMs);

    // -1 until the time thread's first pass.
    int SendFrameRate() const { return m_sendFrameRate; }
    int64_t BytesLastSecond() const { return m_bytesLastSecond; }

    // Called on the push thread after each packet was handed to the output
    // (stream index, time stamp); for measurements. Set before starting.
    void SetSentObserver(std::function<void(int streamIndex, int64_t ptsMs)> observer);

    // HX_GetVideoEncodeType: the H.264 encoders that open here, in trial order.
    static int ProbeEncoders(VideoEncodeType *types, int &count);

private:
    struct Packet
    {
        CGrowBuffer<uint8_t> data;
        int64_t ptsMs = 0;
        int streamIndex = 0;
        int flags = 0;
    };

    bool openVideoEncoder();
    bool openAudioEncoder();
    void close();
    void PushStreamThread();
    void TimeStreamThread();
    bool watchdog(int64_t now);
    // Which ring goes next; false while a packet of the other stream may
    // still come before the fronts. Under m_ringLock.
    bool nextRing(bool &video, bool flushing) const;
    // Takes the packet to send next into m_sending.
    bool takeNext(bool &video, bool flushing);
    void waitForPackets();
    void flushRings(AVPacket *packet);
    int64_t flvStampMs(int64_t ptsMs);
    bool dropVideo();
    bool write(AVPacket *packet);

    const Settings m_settings;
    const std::function<void(int)> m_reportError;
    std::function<void(int, int64_t)> m_sentObserver;

    AVOutputContextPtr m_output;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    AVCodecContextPtr m_videoCodec;
    AVCodecContextPtr m_audioCodec;
    CInterruptTimeout m_interrupt;
    bool m_initialised = false;

    CSdlThread m_pushThread;
    CSdlThread m_timeThread;
    std::atomic<int> m_stop {-1};
    std::mutex m_stopLock;
    std::condition_variable m_stopChanged;

    std::mutex m_ringLock;
    std::condition_variable m_queued;
    CRingBuffer<Packet> m_videoRing {VideoRingCapacity, "YUV"};
    CRingBuffer<Packet> m_audioRing {AudioRingCapacity, "PCM"};
    Packet m_sending;
    static constexpr int64_t NoHorizon = INT64_MIN;
    int64_t m_videoHorizon = NoHorizon;
    int64_t m_audioHorizon = NoHorizon;
    // The SDK clock counts from the machine's boot and would pass FLV's 31
    // bits after 24.8 days: the output counts from the first packet sent.
    // Push thread only.
    int64_t m_originMs = 0;
    bool m_originSet = false;
    bool m_flushing = false;

    std::atomic<int64_t> m_revTimeV {0};
    std::atomic<int64_t> m_ptsV {0};
    std::atomic<int64_t> m_revTimeA {0};
    std::atomic<int64_t> m_ptsA {0};

    // Video backlog: the average depth of the video ring over the last
    // frame-rate packets, and the push thread's snapshot of it.
    std::atomic<int> m_videoBacklog {-1};
    int64_t m_videoPacketsQueued = 0;
    int m_backlogSum = 0;
    int m_backlogSnapshot = 0;
    int m_sinceKeyFrame = 0;

    std::atomic<int> m_sendFrameRate {-1};
    std::atomic<int> m_framesThisSecond {0};
    std::atomic<int64_t> m_bytesThisSecond {0};
    std::atomic<int64_t> m_bytesLastSecond {0};
};

#endif // CSTREAMPUSHER_H
