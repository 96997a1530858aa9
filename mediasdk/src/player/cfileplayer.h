#ifndef CFILEPLAYER_H
#define CFILEPLAYER_H

#include "cplayerbase.h"

// Plays a local media file: seeking, pausing, five speeds and an event when
// the end has been played. The read thread keeps at most 2 MiB of packets
// queued; the decode threads keep at most 20 audio and 4 video frames.
class CFilePlayer : public CPlayerBase
{
public:
    static constexpr int MaxQueuedBytes = 2 * 1024 * 1024;
    static constexpr int MaxDecodedAudio = 20;
    static constexpr int MaxDecodedVideo = 4;

    CFilePlayer();
    ~CFilePlayer() override;

    // HX_StartLocalPlayer: seek, pause and end state cleared, then started.
    int Start(bool mute, const char *device);
    // -1 for a time below 0 or beyond the duration in whole seconds.
    int SeekTo(double seconds);
    int Pause();
    int Resume();
    // The larger of the audio clock and the last seek position.
    double Progress() const;

    void ReadThread() override;
    void AudioDecodeThread() override;
    void VideoDecodeThread() override;
    void VideoPlayThread() override;
    void AudioPlayThread() override;
    void FillAudio(uint8_t *stream, int len) override;

protected:
    bool AudioAtEnd() const override;

private:
    void carryOutSeek();
    void readOnePacket();
    bool queuesHaveRoom() const;
    // After a decoder took a packet: wakes the reader when it should refill.
    void packetTaken(const CPacketQueue &packets);
    // Marks an output as played out (once) and lets the reader tell the end.
    void outputDrained(std::atomic<bool> &drained);
    bool takeNextFrame();
    void decodeOne(CPacketQueue &packets, std::mutex &lock, bool audio);

    std::atomic<bool> m_resync {false};
    std::mutex m_seekMutex;
    std::atomic<bool> m_seekRequest {false};
    int m_seekFlags = 0;
    int64_t m_seekTarget = 0; // whole seconds
    int64_t m_seekOffset = 0;
    std::atomic<double> m_seekPosition {0}; // exact seconds
    std::atomic<int> m_seekGeneration {0};
    std::atomic<bool> m_reopenVideoDecoder {false};
    std::atomic<bool> m_flushAudioDecoder {false};
    std::atomic<bool> m_endOfInput {false};
    // Set once a decoder has given out what it held back at the end.
    std::atomic<bool> m_audioFlushed {false};
    std::atomic<bool> m_videoFlushed {false};
    std::atomic<bool> m_videoDrained {false};
    std::atomic<bool> m_audioDrained {false};
    std::atomic<bool> m_endPosted {false};
    std::atomic<bool> m_paused {false};
    double m_handTime = 0; // video play thread only

    // Kept from packet to packet instead of made for each one.
    AVPacketPtr m_readPacket; // the read thread's
    struct DecodeScratch
    {
        AVPacketPtr packet;
        std::vector<FrameItem> frames;
    };
    DecodeScratch m_decodeScratch[2]; // the audio and the video decode thread's
};

#endif // CFILEPLAYER_H
