#ifndef CLIVEPLAYER_H
#define CLIVEPLAYER_H

#include "bitratecounter.h"
#include "cplayerbase.h"

// Plays a live network stream. Reports the bytes received per second and
// the end of the stream; a backlog of decoded audio is played faster until
// the player has caught up.
class CLivePlayer : public CPlayerBase, public mivon::BitrateCounterObserver
{
public:
    static constexpr int MaxDecodedAudio = 121;
    static constexpr int MaxDecodedVideo = 101;
    // Packets wait only while decoding falls behind the stream; past these
    // sizes the oldest give way (video up to the next key frame), so a
    // stream that cannot be decoded in time cannot exhaust the memory.
    static constexpr int MaxVideoPacketBytes = 16 * 1024 * 1024;
    static constexpr int MaxAudioPacketBytes = 2 * 1024 * 1024;

    CLivePlayer();
    ~CLivePlayer() override;

    void OnBitrate(int bytesPerSecond) override;

    void ReadThread() override;
    void AudioDecodeThread() override;
    void VideoDecodeThread() override;
    void VideoPlayThread() override;
    void AudioPlayThread() override;

protected:
    // The read thread's hand-over of a packet (taken over).
    void queueVideo(AVPacket *packet);
    void queueAudio(AVPacket *packet);
    const CPacketQueue &videoPackets() const { return m_videoPackets; }
    const CPacketQueue &audioPackets() const { return m_audioPackets; }

private:
    mivon::BitrateCounter m_counter;
    bool m_waitForKeyFrame = false; // read thread only
};

#endif // CLIVEPLAYER_H
