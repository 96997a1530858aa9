/*
 * Plays a file through a chain of loops: ReadThread fills two packet queues, the decode threads
 * turn packets into frames, and the play threads and FillAudio put them out. A loop without work
 * sleeps in WaitForWork until another stage wakes it. SeekTo just records a request, which
 * ReadThread carries out while it holds both decode locks. The end passes down the same chain as
 * flags, from end of input through flushed decoders to drained outputs, until ReadThread posts the
 * event.
 */
#include "cfileplayer.h"

#include "sdklog.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/time.h>
}

CFilePlayer::CFilePlayer()
{
    m_decodedAudioLowWater = MaxDecodedAudio / 2;
    // The video decoder refills all four at once: a decoder that has just
    // run finds its reference pictures still in the cache, so one burst of
    // four costs less than two of two. The frame in hand still leaves it a
    // picture's time or more for the next.
    m_decodedVideoLowWater = 0;
}

CFilePlayer::~CFilePlayer()
{
    // The threads run this class's overrides and use its reader, so they are stopped before the
    // media close and the members go.
    StopPlayer();
    CloseMedia();
}

int CFilePlayer::Start(bool mute, const char *device)
{
    // Comes before the flags are reset, so that the threads of an earlier run can't set them
    // again.
    StopPlayer();
    {
        std::lock_guard<std::mutex> guard(m_seekMutex);
        m_resync = false;
        m_seekRequest = false;
        m_seekFlags = 0;
        m_seekTarget = 0;
        m_seekOffset = 0;
        m_seekPosition = 0;
        m_endOfInput = false;
    }
    // Media without sound have no audio to play out.
    const bool silent = m_reader.AudioStream() == nullptr;
    m_videoDrained = false;
    // Without sound no audio stage would set these flags, and the end event would wait for them
    // for good.
    m_audioDrained = silent;
    m_audioFlushed = silent;
    m_videoFlushed = false;
    m_endPosted = false;
    m_paused = false;
    m_reopenVideoDecoder = false;
    m_flushAudioDecoder = false;
    return StartPlayer(mute, device);
}

int CFilePlayer::SeekTo(double seconds)
{
    // Written as a negation so that NaN is refused too. With a duration of 10, 10.0 passes and
    // 10.5 does not.
    if (!(seconds >= 0) || seconds > static_cast<double>(DurationSeconds()))
        return -1;
    std::lock_guard<std::mutex> guard(m_seekMutex);
    m_seekOffset = 0;
    m_seekFlags = 0;
    // The reader seeks to whole seconds and m_seekPosition keeps the exact time: for 12.7 it seeks
    // to 12, and the sound and pictures before 12.7 are dropped on the way.
    m_seekTarget = static_cast<int64_t>(seconds);
    m_seekRequest = true;
    m_endOfInput = false;
    m_seekPosition = seconds;
    // The read thread may be asleep, with full queues or after the end.
    Wake(Read);
    return 0;
}

int CFilePlayer::Pause()
{
    if (m_paused)
        return -1;
    m_paused = true;
    RestartWallClock();
    return 0;
}

int CFilePlayer::Resume()
{
    if (!m_paused)
        return -1;
    m_paused = false;
    RestartWallClock();
    // The video play thread sleeps while paused; the audio callback has kept running and needs no
    // wake.
    Wake(VideoPlay);
    return 0;
}

double CFilePlayer::Progress() const
{
    // Just after a seek to 12.7 a clock at 12.1 still gives 12.7, so progress doesn't start short
    // of the place asked for.
    const double clock = MasterClock();
    const double position = m_seekPosition;
    return clock > position ? clock : position;
}

// Runs under the seek mutex.
void CFilePlayer::carryOutSeek()
{
    // In AV_TIME_BASE units, so 12 seconds become 12000000. A failed seek leaves the queues as
    // they are and still ends the request.
    const int64_t target = m_seekTarget * AV_TIME_BASE;
    const int ret = m_reader.Seek(INT64_MIN, target, INT64_MAX, m_seekFlags);
    if (ret >= 0) {
        // decodeOne holds its lock from taking a packet to queueing the frames. With both locks
        // held, no frame from the old position can arrive once the queues are emptied.
        std::lock_guard<std::mutex> audio(m_audioDecodeLock);
        std::lock_guard<std::mutex> video(m_videoDecodeLock);
        m_videoPackets.clear();
        m_audioPackets.clear();
        m_stage.ResetRing();
        m_stage.ClearDecoded();
        m_decodedVideo.clear();
        // Lets VideoPlayThread recognise a frame it took before the seek, which clearing the
        // queues doesn't reach.
        ++m_seekGeneration;
        // The decoders are left to their own threads: decodeOne acts on these flags before it
        // takes its next packet.
        m_reopenVideoDecoder = true;
        m_flushAudioDecoder = true;
        const bool silent = m_reader.AudioStream() == nullptr;
        m_audioFlushed = silent;
        m_videoFlushed = false;
        m_audioDrained = silent;
        m_videoDrained = false;
        m_endPosted = false;
        // Has the next picture shown without waiting for its time, even while paused.
        m_resync = true;
        RestartWallClock();
        for (Thread which : {AudioDecode, VideoDecode, VideoPlay})
            Wake(which);
        PostEvent(OBJ_TYPE_PLAYER, 10);
    } else {
        PostEvent(OBJ_TYPE_PLAYER, 11);
    }
    // Cleared last, as FillAudio puts out silence for as long as the request stands.
    m_seekRequest = false;
    m_seekFlags = 0;
    m_seekTarget = 0;
    m_seekOffset = 0;
}

void CFilePlayer::readOnePacket()
{
    if (!m_readPacket)
        m_readPacket.reset(av_packet_alloc());
    AVPacket *packet = m_readPacket.get();
    if (!packet) {
        Sleep(2);
        return;
    }
    const int ret = m_reader.ReadFile(packet);
    if (ret == AVERROR(EAGAIN)) {
        Sleep(2);
        return;
    }
    // Any error other than EAGAIN counts as the end of the input.
    if (ret < 0) {
        m_endOfInput = true;
        // What the decoders still hold comes out now, and the outputs
        // can tell when they have played the last of it.
        for (Thread which : {AudioDecode, VideoDecode, VideoPlay})
            Wake(which);
        return;
    }
    if (packet->stream_index == m_reader.VideoIndex()) {
        // A result of 1 means the queue was empty, when the decoder may be asleep. Video packets
        // are queued whatever their time, since later pictures may need them as references.
        if (m_videoPackets.push(packet) == 1)
            Wake(VideoDecode);
    } else if (packet->stream_index == m_reader.AudioIndex()) {
        const AVStream *stream = m_reader.AudioStream();
        const double t = packet->pts == AV_NOPTS_VALUE ? NAN : packet->pts * av_q2d(stream->time_base);
        // The negated test keeps packets without a timestamp: their time is NAN, and a comparison
        // with NAN is false.
        if (!(t < m_seekPosition) && m_audioPackets.push(packet) == 1)
            Wake(AudioDecode);
    }
    // A queued packet has moved on; one that was dropped is let go here.
    av_packet_unref(packet);
}

bool CFilePlayer::queuesHaveRoom() const
{
    // Checked before a read, so the last packet can take the total somewhat past the limit.
    return m_videoPackets.bytes() + m_audioPackets.bytes() < MaxQueuedBytes;
}

// Reading stops at 2097152 bytes and resumes below 1572864; the gap spares a wake for every
// packet.
void CFilePlayer::packetTaken(const CPacketQueue &packets)
{
    // The reader refills in bursts from three quarters down, or at once for
    // a decoder that has run dry.
    if (!m_endOfInput
        && (packets.count() == 0 || m_videoPackets.bytes() + m_audioPackets.bytes() < MaxQueuedBytes * 3 / 4))
        Wake(Read);
}

void CFilePlayer::outputDrained(std::atomic<bool> &drained)
{
    // Callers come here on each empty round; the exchange wakes the reader on the first of them.
    if (!drained.exchange(true))
        Wake(Read);
}

void CFilePlayer::ReadThread()
{
    while (IsRunning(Read)) {
        {
            // Also after the end: a seek then plays again from there.
            std::lock_guard<std::mutex> guard(m_seekMutex);
            // The mutex is held for the whole seek, so SeekTo can't change the target halfway.
            if (m_seekRequest) {
                // SeekTo has cleared this already, but a read under way at that moment may have
                // reached the end and set it again.
                m_endOfInput = false;
                carryOutSeek();
            }
        }
        if (!m_endOfInput) {
            if (queuesHaveRoom()) {
                readOnePacket();
                // Goes round without sleeping, so a seek request is noticed after each packet.
                continue;
            }
        } else if (m_videoDrained && m_audioDrained && !m_endPosted) {
            // Once per end; the thread stays for a later seek.
            m_endPosted = true;
            PostEvent(OBJ_TYPE_PLAYER, 12);
        }
        WaitForWork(Read);
    }
}

void CFilePlayer::decodeOne(CPacketQueue &packets, std::mutex &lock, bool audio)
{
    DecodeScratch &scratch = m_decodeScratch[audio ? 0 : 1];
    std::vector<FrameItem> &frames = scratch.frames;
    bool flushedNow = false;
    {
        // Held until the frames are queued, which keeps carryOutSeek out in the meantime.
        std::lock_guard<std::mutex> guard(lock);
        // The exchange takes the request and clears it in one step, so each seek flushes once.
        if (audio && m_flushAudioDecoder.exchange(false))
            m_audioDecoder.Flush();
        if (!audio && m_reopenVideoDecoder.exchange(false)) {
            m_videoDecoder.Close();
            m_videoDecoder.OpenDecoder(m_reader.VideoCodecId(), m_reader.VideoStream());
        }
        if (!scratch.packet)
            scratch.packet.reset(av_packet_alloc());
        AVPacket *packet = scratch.packet.get();
        if (!packet)
            return;
        if (packets.pop(packet) >= 0) {
            packetTaken(packets);
            if (audio)
                m_audioDecoder.DoDecode(packet, frames);
            else
                m_videoDecoder.DoDecode(packet, frames);
            av_packet_unref(packet);
        } else if (m_endOfInput) {
            // The end: what the decoder still holds comes out now.
            std::atomic<bool> &flushed = audio ? m_audioFlushed : m_videoFlushed;
            // Holds the drain to once per end; Start and a seek clear the flag again.
            if (!flushed) {
                if (audio)
                    m_audioDecoder.DoDecode(nullptr, frames);
                else
                    m_videoDecoder.DoDecode(nullptr, frames);
                flushed = true;
                flushedNow = true;
            }
        }
        for (FrameItem &item : frames) {
            if (audio)
                PushDecodedAudio(item);
            else
                PushDecodedVideo(item);
        }
        frames.clear(); // the queue owns their data now
    }
    // The play threads tell the end once they have nothing left.
    if (flushedNow)
        Wake(audio ? AudioPlay : VideoPlay);
}

bool CFilePlayer::AudioAtEnd() const
{
    // Doesn't cover the PCM ring: FillAudio asks once ReadRing has found that empty.
    return m_endOfInput && m_audioPackets.count() == 0 && m_audioFlushed && m_stage.DecodedCount() == 0;
}

void CFilePlayer::AudioDecodeThread()
{
    while (IsRunning(AudioDecode)) {
        // Sleeps when enough is decoded, or when there is no packet and no drain left to do. At
        // the end of input an empty queue still leads to decodeOne until the decoder is flushed.
        if (m_stage.DecodedCount() >= MaxDecodedAudio
            || (m_audioPackets.count() == 0 && (!m_endOfInput || m_audioFlushed))) {
            WaitForWork(AudioDecode);
            continue;
        }
        decodeOne(m_audioPackets, m_audioDecodeLock, true);
    }
}

void CFilePlayer::VideoDecodeThread()
{
    while (IsRunning(VideoDecode)) {
        // A pending reopen also counts as work, so the decoder can be opened again before the
        // first packet after a seek arrives.
        if (m_decodedVideo.count() >= MaxDecodedVideo
            || (m_videoPackets.count() == 0 && (!m_endOfInput || m_videoFlushed) && !m_reopenVideoDecoder)) {
            WaitForWork(VideoDecode);
            continue;
        }
        decodeOne(m_videoPackets, m_videoDecodeLock, false);
    }
}

void CFilePlayer::AudioPlayThread()
{
    while (IsRunning(AudioPlay))
        AudioPlayRound(false);
}

bool CFilePlayer::takeNextFrame()
{
    FrameItem item;
    if (!m_decodedVideo.pop(item)) {
        if (m_endOfInput && m_videoPackets.count() == 0 && m_videoFlushed)
            outputDrained(m_videoDrained);
        WaitForWork(VideoPlay);
        return false;
    }
    // Counted after the pop; with a low water of 0 the decoder is woken when the last queued frame
    // has been taken.
    if (m_decodedVideo.count() <= m_decodedVideoLowWater)
        Wake(VideoDecode);
    const double t = VideoTime(item);
    if (!TakeFrame(item))
        return false;
    // After a seek to 12.7 a picture at 12.4 had to be decoded for those that follow, but is not
    // shown.
    if (t < m_seekPosition) {
        DropHand();
        return false;
    }
    m_handTime = t;
    return true;
}

void CFilePlayer::VideoPlayThread()
{
    bool inHand = false;
    int handGeneration = 0;
    while (IsRunning(VideoPlay)) {
        // A frame taken before a seek is not shown after it.
        if (inHand && handGeneration != m_seekGeneration) {
            DropHand();
            inHand = false;
        }
        if (m_paused && !m_resync) {
            WaitForWork(VideoPlay);
            continue;
        }
        if (!inHand) {
            // Read before the frame is taken: if a seek comes in between, the frame carries the
            // older number and is dropped. Read afterwards, the number would pass an old frame off
            // as new.
            const int generation = m_seekGeneration;
            if (!takeNextFrame())
                continue;
            inHand = true;
            handGeneration = generation;
        }
        // If the wait ends before the picture is due, it stays in hand and the loop checks for a
        // stop, a seek and a pause again.
        if (m_resync || WaitUntilDue(m_handTime)) {
            m_resync = false;
            PresentHand();
            inHand = false;
            Sleep(0);
        }
    }
}

void CFilePlayer::FillAudio(uint8_t *stream, int len)
{
    // Silence first, so the early returns, muting and a short read leave no stray bytes in the
    // device's block.
    std::memset(stream, 0, len);
    if (m_paused)
        return;
    if (m_fillBlock.size() < static_cast<size_t>(len))
        m_fillBlock.resize(len);
    std::memset(m_fillBlock.data(), 0, len);
    int n = len;
    if (m_stage.ReadRing(m_fillBlock.data(), n) != 0) {
        // An empty ring still gives CallAudio a full block, of zeros.
        n = len;
        if (AudioAtEnd())
            outputDrained(m_audioDrained);
    } else if (m_stage.RingUsed() <= RingHighWater) {
        Wake(AudioPlay);
    }
    // What was just read belongs to the old position and is dropped.
    if (m_seekRequest)
        return;
    const int64_t now = av_gettime() / 1000;
    auto *pcm = reinterpret_cast<int16_t *>(m_fillBlock.data());
    if (!m_mute)
        m_audioPlayer.ApplyGain(stream, pcm, n);
    // Called when muted too, then with unscaled samples; otherwise ApplyGain has scaled them in
    // place. The count is in values: 4096 bytes are 2048.
    CallAudio(pcm, n / 2, now);
}
