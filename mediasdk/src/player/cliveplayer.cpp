/*
 * Runs a live stream through five thread bodies: one reads packets, two decode them and two play
 * the frames. Packets travel through the base's packet queues and frames through its decoded
 * queues, and a consumer that finds its queue empty waits to be woken. Where a later stage falls
 * behind, data is dropped rather than the reader held up. The read loop also feeds the bitrate
 * counter and posts an event when the stream ends or stays silent too long.
 */
#include "cliveplayer.h"

#include "sdkclock.h"
#include "sdklog.h"

extern "C" {
#include <libavutil/time.h>
}

CLivePlayer::CLivePlayer()
    : m_counter(this)
{
}

CLivePlayer::~CLivePlayer()
{
    // Stopped here because the threads run this class's overrides and use its members, which are
    // gone by the time the base destructor runs.
    StopPlayer();
    CloseMedia();
}

void CLivePlayer::OnBitrate(int bytesPerSecond)
{
    PostEvent(OBJ_TYPE_PULLEX, bytesPerSecond);
}

void CLivePlayer::queueVideo(AVPacket *packet)
{
    // The check comes before the push, so the queue can exceed the limit by one packet at most.
    // Later packets may refer to the ones cleared, so nothing is queued until a key frame, which
    // can be the packet at hand.
    if (m_videoPackets.bytes() > MaxVideoPacketBytes) {
        m_videoPackets.clear();
        m_waitForKeyFrame = true;
        WriteLog(LOGLEVEL_INF, "LivePlayer::Read video backlog dropped");
    }
    if (m_waitForKeyFrame) {
        if (!(packet->flags & AV_PKT_FLAG_KEY)) {
            av_packet_unref(packet);
            return;
        }
        m_waitForKeyFrame = false;
    }
    // A new count of 1 means the queue had been empty, so the decode thread may be waiting.
    if (m_videoPackets.push(packet) == 1)
        Wake(VideoDecode);
}

void CLivePlayer::queueAudio(AVPacket *packet)
{
    // Audio gives up just enough old packets to get back to the limit and, unlike video, needs no
    // key frame to go on.
    while (m_audioPackets.bytes() > MaxAudioPacketBytes) {
        AVPacket *oldest = av_packet_alloc();
        if (!oldest || m_audioPackets.pop(oldest) < 0) {
            av_packet_free(&oldest);
            break;
        }
        av_packet_free(&oldest);
    }
    if (m_audioPackets.push(packet) == 1)
        Wake(AudioDecode);
}

void CLivePlayer::ReadThread()
{
    WriteLog(LOGLEVEL_INF, "LivePlayer::Read Thread Start Run");
    uint64_t lastPacket = GetCurrentTimeMs();
    while (IsRunning(Read)) {
        AVPacket *packet = av_packet_alloc();
        if (!packet) {
            Sleep(2);
            continue;
        }
        const int ret = m_reader.ReadFile(packet);
        if (ret == AVERROR(EAGAIN)) {
            // "Nothing yet" is not the end, unless it lasts past the time-out.
            av_packet_free(&packet);
            const int timeout = m_reader.TimeoutMs();
            if (timeout > 0 && GetCurrentTimeMs() - lastPacket > static_cast<uint64_t>(timeout)) {
                PostEvent(OBJ_TYPE_PLAYER, 0);
                break;
            }
            Sleep(2);
            continue;
        }
        if (ret != 0) {
            av_packet_free(&packet);
            // A read that fails because the player is stopping is not the end of the stream, so no
            // event is posted.
            if (IsRunning(Read))
                PostEvent(OBJ_TYPE_PLAYER, 0);
            break;
        }
        lastPacket = GetCurrentTimeMs();
        m_counter.AddBytes(static_cast<uint32_t>(packet->size));
        if (packet->stream_index == m_reader.VideoIndex())
            queueVideo(packet);
        else if (packet->stream_index == m_reader.AudioIndex())
            queueAudio(packet);
        // The queues have moved the data out by now, so this frees an empty shell; a packet of any
        // other stream goes with its data.
        av_packet_free(&packet);
    }
    WriteLog(LOGLEVEL_INF, "LivePlayer::Read Thread Exit");
}

void CLivePlayer::AudioDecodeThread()
{
    WriteLog(LOGLEVEL_INF, "LivePlayer::Audio Decode Thread Start Run");
    AVPacket *packet = av_packet_alloc();
    std::vector<FrameItem> frames;
    while (packet && IsRunning(AudioDecode)) {
        if (m_audioPackets.pop(packet) < 0) {
            WaitForWork(AudioDecode);
            continue;
        }
        frames.clear();
        m_audioDecoder.DoDecode(packet, frames);
        av_packet_unref(packet);
        for (FrameItem &item : frames) {
            // The limit is applied after decoding, so the decoder still sees every packet taken
            // from the queue.
            if (m_stage.DecodedCount() >= MaxDecodedAudio)
                item.freeData();
            else
                PushDecodedAudio(item);
        }
    }
    av_packet_free(&packet);
    WriteLog(LOGLEVEL_INF, "LivePlayer::Audio Decode Thread Exit");
}

void CLivePlayer::VideoDecodeThread()
{
    WriteLog(LOGLEVEL_INF, "LivePlayer::Video Decode Thread Start Run");
    AVPacket *packet = av_packet_alloc();
    std::vector<FrameItem> frames;
    while (packet && IsRunning(VideoDecode)) {
        if (m_videoPackets.pop(packet) < 0) {
            WaitForWork(VideoDecode);
            continue;
        }
        frames.clear();
        // Read before av_packet_unref, which resets the flags. Frames that come out of such a
        // packet are queued even when the decoded queue is full.
        const bool keyOnly = packet->flags == AV_PKT_FLAG_KEY;
        m_videoDecoder.DoDecode(packet, frames);
        av_packet_unref(packet);
        for (FrameItem &item : frames) {
            if (m_decodedVideo.count() >= MaxDecodedVideo && !keyOnly)
                item.freeData();
            else
                PushDecodedVideo(item);
        }
    }
    av_packet_free(&packet);
    WriteLog(LOGLEVEL_INF, "LivePlayer::Video Decode Thread Exit");
}

void CLivePlayer::AudioPlayThread()
{
    WriteLog(LOGLEVEL_INF, "LivePlayer::Audio Play Thread Start Run");
    while (IsRunning(AudioPlay))
        AudioPlayRound(true);
    WriteLog(LOGLEVEL_INF, "LivePlayer::Audio Play Thread Exit");
}

void CLivePlayer::VideoPlayThread()
{
    WriteLog(LOGLEVEL_INF, "LivePlayer::Video Play Thread Start Run");
    // Stays set across rounds: WaitUntilDue can return false after an early wake-up, and the same
    // frame is then checked again.
    bool inHand = false;
    double t = 0;
    while (IsRunning(VideoPlay)) {
        if (!inHand) {
            FrameItem item;
            if (!m_decodedVideo.pop(item)) {
                WaitForWork(VideoPlay);
                continue;
            }
            // The time is taken first, as TakeFrame leaves the item blank.
            t = VideoTime(item);
            if (!TakeFrame(item))
                continue;
            inHand = true;
        }
        if (WaitUntilDue(t)) {
            PresentHand();
            inHand = false;
            Sleep(0);
        }
    }
}
