#include "cplayerbase.h"

#include "infocallback.h"
#include "sdklog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

extern "C" {
#include <libavutil/time.h>
}

namespace {
constexpr double NoFrameDue = std::numeric_limits<double>::infinity();
}

CPlayerBase::CPlayerBase()
    : CSdkHandle(Family)
    , m_dueClock(NoFrameDue)
{
    m_videoDecoder.SetBlocks(&m_pictureBlocks);
}

CPlayerBase::~CPlayerBase()
{
    // Derived players stop in their own destructors; this catches a base
    // that was started directly.
    StopPlayer();
    CloseMedia();
}

void CPlayerBase::Sleep(int ms)
{
    if (ms <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CPlayerBase::SetCallbacks(HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio, void *user)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_videoCallback = video;
    m_audioCallback = audio;
    m_user = user;
}

void CPlayerBase::PostEvent(OBJ_TYPE_SDK type, int code)
{
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        user = m_user;
    }
    PostInfoEvent(handle(), type, INFO_TYPE_STATE, code, user);
}

int CPlayerBase::OpenMedia(const std::string &url, int timeoutMs)
{
    // The read thread uses the open media: it changes only while stopped.
    if (m_started)
        return -1;
    if (m_reader.OpenFile(url, timeoutMs) != 0)
        return -1;
    m_videoWidth = m_reader.VideoWidth();
    m_videoHeight = m_reader.VideoHeight();
    m_videoPackets.clear();
    m_audioPackets.clear();
    return 0;
}

int CPlayerBase::CloseMedia()
{
    if (m_started)
        StopPlayer();
    m_reader.Close();
    m_videoPackets.clear();
    m_audioPackets.clear();
    return 0;
}

int CPlayerBase::StartPlayer(bool mute, const char *device)
{
    if (m_started)
        StopPlayer();
    m_mute = mute;
    m_windowFlag = m_window;
    m_started = true; // from here on StopPlayer undoes what was done

    m_hasAudio = m_reader.AudioStream() != nullptr;
    if (!m_reader.IsOpen()
        || (m_hasAudio && m_audioDecoder.OpenDecoder(m_reader.AudioCodecId(), m_reader.AudioStream()) != 0)
        || m_videoDecoder.OpenDecoder(m_reader.VideoCodecId(), m_reader.VideoStream()) != 0) {
        StopPlayer();
        return -1;
    }
    m_stage.Reset(m_reader.AudioStream());
    m_videoTimeBase = m_reader.VideoStream()->time_base;
    m_decodedVideo.clear();
    m_wallReset = true;
    m_videoClock = 0;

    // The name is kept whole: a cut name would pick another device or none.
    if (device)
        m_deviceName = device;
    AudioOutputParams params = m_audioParams;
    params.deviceName = m_deviceName;
    m_freeRunningNow = m_freeRunning;
    m_pacedNow = false;
    if (!m_hasAudio) {
        // Pictures only: the wall clock paces them, no device is opened.
    } else if (m_freeRunningNow) {
        m_freeBlock.assign(DeviceBlockBytes, 0);
    } else if (m_audioPlayer.StartAudioPlayer(params, &CPlayerBase::sdlAudioCallback, this) != 0) {
        // A speaker that cannot be opened costs the sound, not the picture:
        // the audio play thread takes the device's place and its pace.
        WriteLog(LOGLEVEL_ERRORR, "CPlayerBase::StartPlayer no audio output \"%s\": playing without sound",
                 m_deviceName.empty() ? "default" : m_deviceName.c_str());
        m_pacedNow = true;
        m_paceStartUs = 0;
        m_paceBlocks = 0;
        m_freeBlock.assign(DeviceBlockBytes, 0);
    }
    if (m_windowFlag && m_videoPlayer.StartVideoPlayer(m_windowFlag, m_videoWidth, m_videoHeight) != 0) {
        StopPlayer();
        return -1;
    }
    m_reader.SetAbort(false);
    for (Thread which : {Read, VideoDecode, AudioDecode, AudioPlay, VideoPlay}) {
        if (!StartThread(which)) {
            StopPlayer();
            return -1;
        }
    }
    return 0;
}

int CPlayerBase::StopPlayer()
{
    if (!m_started)
        return 0;
    // A read that does not come back soon is given up: the server has gone
    // silent. A healthy read is not cut off, as that would break the
    // connection that a later start goes on with.
    if (!AskToEnd(Read, 1000))
        m_reader.SetAbort(true);
    for (Thread which : {Read, VideoDecode, AudioDecode, AudioPlay, VideoPlay})
        JoinThread(which);
    m_reader.SetAbort(false);
    m_audioDecoder.Close();
    m_videoDecoder.Close();
    m_audioPlayer.StopAudioPlayer();
    if (m_windowFlag)
        m_videoPlayer.StopVideoPlayer();
    DropHand();
    m_decodedVideo.clear();
    m_pictureBlocks.clear();
    m_stage.ResetRing();
    m_stage.ClearDecoded();
    m_started = false;
    return 0;
}

void CPlayerBase::PushDecodedAudio(const FrameItem &item)
{
    if (m_stage.PushDecoded(item) == 1)
        Wake(AudioPlay);
}

void CPlayerBase::PushDecodedVideo(const FrameItem &item)
{
    if (m_decodedVideo.push(item) == 1)
        Wake(VideoPlay);
}

void CPlayerBase::AudioPlayRound(bool live)
{
    if (m_freeRunningNow) {
        freeRunningRound(live);
        return;
    }
    if (m_pacedNow) {
        pacedRound(live);
        return;
    }
    if (m_stage.DecodedCount() == 0 || m_stage.RingUsed() > RingHighWater) {
        WaitForWork(AudioPlay);
        return;
    }
    playStep(live);
}

void CPlayerBase::freeRunningRound(bool live)
{
    const bool step = m_stage.DecodedCount() > 0 && m_stage.RingUsed() <= RingHighWater;
    if (step)
        playStep(live);
    // Whole blocks as a device takes them, while FillAudio takes any (it
    // takes none while paused).
    for (int used = m_stage.RingUsed(); used >= DeviceBlockBytes;) {
        FillAudio(m_freeBlock.data(), DeviceBlockBytes);
        const int left = m_stage.RingUsed();
        if (left >= used)
            break;
        used = left;
    }
    if (step)
        return;
    // The last part block, then an empty ring, so the player sees its
    // audio played out.
    if (AudioAtEnd())
        FillAudio(m_freeBlock.data(), DeviceBlockBytes);
    WaitForWork(AudioPlay);
}

// Without a device: one device block leaves the ring each device period, by
// the wall clock, as a device would take it.
void CPlayerBase::pacedRound(bool live)
{
    if (m_stage.DecodedCount() > 0 && m_stage.RingUsed() <= RingHighWater)
        playStep(live);
    constexpr int64_t blockFrames = DeviceBlockBytes / 4;
    constexpr int64_t blockUs = blockFrames * 1000000 / 44100;
    const int64_t now = av_gettime();
    int64_t due = m_paceStartUs + m_paceBlocks * blockFrames * 1000000 / 44100;
    // A start, or a stall longer than the ring holds: the pace starts anew.
    if (m_paceStartUs == 0 || now - due > 10 * blockUs) {
        m_paceStartUs = now;
        m_paceBlocks = 0;
        due = now;
    }
    if (now >= due) {
        FillAudio(m_freeBlock.data(), DeviceBlockBytes);
        ++m_paceBlocks;
        return;
    }
    if (m_stage.DecodedCount() > 0 && m_stage.RingUsed() <= RingHighWater)
        return;
    WaitForWork(AudioPlay, std::chrono::microseconds(due - now));
}

void CPlayerBase::playStep(bool live)
{
    m_stage.PlayStep(live);
    // The clock moved: the frame waiting for it may be due now.
    double due = m_dueClock;
    if (m_stage.Clock() >= due && m_dueClock.compare_exchange_strong(due, NoFrameDue))
        Wake(VideoPlay);
    if (m_stage.DecodedCount() <= m_decodedAudioLowWater)
        Wake(AudioDecode);
}

bool CPlayerBase::WaitUntilDue(double t)
{
    // Armed before the clock is read, as the audio play thread moves the
    // clock before it looks here: one of the two sees the other.
    m_dueClock = t;
    const double delay = PresentationDelay(t);
    if (delay > 0) {
        // Without a clock step the delay passes by the wall clock; at a
        // higher speed the steps come first and wake this thread.
        const auto wall = std::chrono::microseconds(static_cast<int64_t>(std::ceil(delay * 1e6)));
        WaitForWork(VideoPlay, std::min<std::chrono::microseconds>(wall, std::chrono::milliseconds(250)));
    }
    m_dueClock = NoFrameDue;
    return delay <= 0;
}

double CPlayerBase::VideoTime(const FrameItem &item) const
{
    return item.pts * av_q2d(m_videoTimeBase);
}

double CPlayerBase::PresentationDelay(double t)
{
    if (!m_hasAudio)
        return wallClockDelay(t);
    const double clock = m_stage.Clock();
    const double stamp = m_stage.ClockStamp();
    if ((clock <= 0 && stamp <= 0) || std::isnan(t))
        return 0;
    const double now = static_cast<double>(av_gettime());
    const double delay = t - (clock + (now - stamp) / 1000000.0);
    return delay > 0 ? delay : 0;
}

// Media without sound has no audio clock: the pictures follow the wall
// clock from the first one shown on (and anew after a start, a seek, a
// pause or a jump in the time stamps), at the speed asked for.
double CPlayerBase::wallClockDelay(double t)
{
    if (std::isnan(t))
        return 0;
    const int64_t now = av_gettime();
    const double tempo = CAudioPlayBuffer::TempoOfSpeed(m_stage.Speed());
    if (m_wallReset.exchange(false))
        m_wallValid = false;
    if (m_wallValid && tempo != m_wallTempo) {
        m_wallMedia += (now - m_wallUs) / 1000000.0 * m_wallTempo;
        m_wallUs = now;
        m_wallTempo = tempo;
    }
    const double clock = m_wallValid ? m_wallMedia + (now - m_wallUs) / 1000000.0 * m_wallTempo : t;
    if (!m_wallValid || std::fabs(t - clock) > MaxWallClockJump) {
        m_wallMedia = t;
        m_wallUs = now;
        m_wallTempo = tempo;
        m_wallValid = true;
        m_videoClock = t;
        return 0;
    }
    if (t > clock)
        return t - clock;
    m_videoClock = t;
    return 0;
}

double CPlayerBase::MasterClock() const
{
    return m_hasAudio ? m_stage.Clock() : m_videoClock.load();
}

bool CPlayerBase::TakeFrame(FrameItem &item)
{
    DropHand();
    m_hand = item;
    item = FrameItem();
    return m_hand.data != nullptr;
}

void CPlayerBase::PresentHand()
{
    PresentFrame(m_hand.data, m_hand.width, m_hand.height, av_gettime() / 1000);
    DropHand();
}

void CPlayerBase::PresentFrame(const uint8_t *i420, int width, int height, int64_t timeMs)
{
    if (m_windowFlag)
        m_videoPlayer.PlayYuvData(i420, width, height);
    HX_CALLBACK_VIDEO callback;
    void *user;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        callback = m_videoCallback;
        user = m_user;
    }
    if (callback)
        callback(handle(), reinterpret_cast<const char *>(i420), width, height, timeMs, user);
}

void CPlayerBase::CallAudio(const int16_t *pcm, int count, int64_t timeMs)
{
    HX_CALLBACK_AUDIO callback;
    void *user;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        callback = m_audioCallback;
        user = m_user;
    }
    if (callback)
        callback(handle(), pcm, count, timeMs, user);
}

void CPlayerBase::sdlAudioCallback(void *player, Uint8 *stream, int len)
{
    static_cast<CPlayerBase *>(player)->FillAudio(stream, len);
}

void CPlayerBase::FillAudio(uint8_t *stream, int len)
{
    std::memset(stream, 0, len);
    if (m_fillBlock.size() < static_cast<size_t>(len))
        m_fillBlock.resize(len);
    std::memset(m_fillBlock.data(), 0, len);
    int n = len;
    if (m_stage.ReadRing(m_fillBlock.data(), n) != 0)
        n = len;
    else if (m_stage.RingUsed() <= RingHighWater)
        Wake(AudioPlay);
    auto *pcm = reinterpret_cast<int16_t *>(m_fillBlock.data());
    if (!m_mute)
        m_audioPlayer.ApplyGain(stream, pcm, n);
    CallAudio(pcm, n / 2, av_gettime() / 1000);
}
