/*
 * Ties capture, encoding, pushing and local recording of one live stream together behind a single
 * handle. The parameters are set first, InitPush builds the objects from them, the Start and Stop
 * calls run them, and UnInitPush ends their threads and frees them. Pictures and PCM enter through
 * AddVideo and AddAudio or from the inner capturers; encoded packets come back through
 * OnVideoPacket and OnAudioPacket, which pass them on. Three locks split the shared state: one for
 * the callbacks, one for the lifetime of the objects, one for the recorder.
 */
#include "cpushsession.h"

#include "caudiocapturer.h"
#include "caudioencoder.h"
#include "cstreampusher.h"
#include "cvideocapturer.h"
#include "cvideoencoder.h"
#include "cvideorender.h"
#include "ilocalrecord.h"
#include "infocallback.h"
#include "sdkclock.h"
#include "sdklog.h"

#include <cstring>

namespace {
// The fixed buffers of the URL and the device names hold this much; a
// longer value is refused rather than cut, which could name another stream.
constexpr size_t MaxUrlLength = 1023;
} // namespace

CPushSession::CPushSession()
    : CSdkHandle(Family)
{
}

CPushSession::~CPushSession()
{
    UnInitPush();
}

// Layout 3 is a channel mask, front left plus front right, which the pusher hands to FFmpeg as
// stereo. Only the sample rate is the caller's choice.
void CPushSession::SetAudioCapPara(int sampleRate)
{
    m_sampleRate = sampleRate;
    m_channelLayout = 3;
    m_sampleFormat = 1;
}

// Clears the desktop origin too, so an offset left by SetDeskTopPara does not shift a later
// capture.
void CPushSession::SetVideoCapPara(int width, int height, int frameRate)
{
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
    m_desktopX = 0;
    m_desktopY = 0;
}

void CPushSession::SetDeskTopPara(int x, int y, int width, int height, int frameRate)
{
    m_desktopX = x;
    m_desktopY = y;
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
}

// All five values are replaced as one, so a callback is never paired with the user pointer of
// another set.
void CPushSession::SetCallbacks(HX_CALLBACK_VIDEO videoFrame, HX_CALLBACK_AUDIO pcm,
                                HX_CALLBACK_PACKET videoPacket, HX_CALLBACK_PACKET audioPacket, void *user)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_callbacks = Callbacks {videoFrame, pcm, videoPacket, audioPacket, user};
}

// Returns a copy so that the caller's functions run without the lock and may themselves call
// SetCallbacks. A thread that took its copy earlier can still call an old function shortly after
// SetCallbacks has returned.
CPushSession::Callbacks CPushSession::callbacks() const
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    return m_callbacks;
}

void *CPushSession::UserPointer() const
{
    return callbacks().user;
}

bool CPushSession::checkParameters(const char *url) const
{
    if (!url || !*url) {
        WriteLog(LOGLEVEL_ERRORR, "CPushSession::InitPush no URL");
        return false;
    }
    // A URL of 1023 characters passes, one of 1024 is refused.
    if (strlen(url) > MaxUrlLength) {
        WriteLog(LOGLEVEL_ERRORR, "CPushSession::InitPush URL longer than %zu characters", MaxUrlLength);
        return false;
    }
    // The frame rate is the encoder's time base and the divisor of the
    // backlog average; a size or rate of 0 cannot be encoded.
    if (m_frameRate < 1 || m_width <= 0 || m_height <= 0 || m_sampleRate <= 0) {
        WriteLog(LOGLEVEL_ERRORR, "CPushSession::InitPush refused %dx%d at %d frames per second, %d Hz",
                 m_width, m_height, m_frameRate, m_sampleRate);
        return false;
    }
    return true;
}

// The capturers hand their frames to the session's receivers and report a
// device they cannot open or read as the session's info events.
bool CPushSession::makeCapturers(const char *videoDevice, const char *audioDevice)
{
    // A capturer that exists is kept. A new one becomes a member only after its set-up succeeded,
    // so a failed attempt leaves null and the next call tries again.
    if (!m_videoCapturer) {
        auto capturer = std::make_unique<CVideoCapturer>();
        // The handlers hold only the session, so they use the callbacks and the user pointer that
        // are set when they run, not those of this moment.
        const int made = capturer->Configure(
            [this](const uint8_t *picture, int width, int height, int64_t ptsMs) {
                FeedCapturedVideo(reinterpret_cast<const char *>(picture), width, height, ptsMs);
            },
            [this] { PostInfoEvent(handle(), OBJ_TYPE_VIDEOCAPTURE, INFO_TYPE_ERROR, 13, UserPointer()); },
            videoDevice, m_desktopX, m_desktopY, m_width, m_height, m_frameRate);
        if (made != 0)
            return false;
        m_videoCapturer = std::move(capturer);
    }
    if (!m_audioCapturer) {
        auto capturer = std::make_unique<CAudioCapturer>();
        const int made = capturer->Init(
            [this](const short *pcm, int count, int64_t ptsMs) { FeedCapturedAudio(pcm, count, ptsMs); },
            [this] { PostInfoEvent(handle(), OBJ_TYPE_AUDIOCAPTURE, INFO_TYPE_ERROR, 14, UserPointer()); },
            audioDevice, m_sampleRate, m_sampleFormat, m_channelLayout);
        if (made != 0)
            return false;
        m_audioCapturer = std::move(capturer);
    }
    if (!m_renderer)
        m_renderer = std::make_unique<CVideoRender>();
    return true;
}

// Makes only what is still missing, so a repeated call keeps existing objects, and with them the
// parameters they were made from. Changed parameters take effect after UnInitPush and a new
// InitPush.
int CPushSession::InitPush(const char *videoDevice, const char *audioDevice, const char *url,
                           bool captureInside, int timeoutMs)
{
    WriteLog(LOGLEVEL_INF, "CPushSession::InitPush");
    std::unique_lock<std::shared_mutex> guard(m_objectsLock);
    if (captureInside && !makeCapturers(videoDevice, audioDevice)) {
        // UnInitPush takes this lock itself, and one thread cannot lock a std::shared_mutex twice.
        guard.unlock();
        UnInitPush();
        return -1;
    }
    if (!m_pusher) {
        if (!checkParameters(url))
            return -1;
        CStreamPusher::Settings settings;
        settings.url = url;
        settings.timeoutMs = timeoutMs;
        settings.audioBitRate = m_audioBitRate;
        settings.sampleRate = m_sampleRate;
        settings.channelLayout = m_channelLayout;
        settings.width = m_width;
        settings.height = m_height;
        settings.frameRate = m_frameRate;
        settings.videoBitRate = m_videoBitRate;
        settings.encodeType = m_encodeType;
        auto pusher = std::make_unique<CStreamPusher>(settings, [this](int code) {
            PostInfoEvent(handle(), OBJ_TYPE_PUSH, INFO_TYPE_ERROR, code, UserPointer());
        });
        // Opens the encoders and the connection with the lock held exclusively, so feeding threads
        // and getters wait until the connection stands or has failed.
        if (pusher->InitPushStream() != 0) {
            pusher->StopPushStream();
            pusher->ClearRings();
            guard.unlock();
            UnInitPush();
            return -1;
        }
        // Kept only once it is initialised. It has to exist before the encoders below, which work
        // on the codec contexts it owns.
        m_pusher = std::move(pusher);
    }
    if (!m_audioEncoder) {
        m_audioEncoder = std::make_unique<CAudioEncoder>(
            m_pusher->AudioCodecContext(),
            [this](AVPacket *packet, int64_t ptsMs) { OnAudioPacket(packet, ptsMs); });
        // The audio encoder reports how far its output has advanced, which lets the pusher send a
        // waiting picture although no audio packet is queued.
        m_audioEncoder->SetHorizonHandler([this](int64_t ptsMs) { m_pusher->NoteAudioHorizon(ptsMs); });
    }
    if (!m_videoEncoder) {
        m_videoEncoder = std::make_unique<CVideoEncoder>(
            m_pusher->VideoCodecContext(),
            [this](AVPacket *packet, int64_t ptsMs) { OnVideoPacket(packet, ptsMs); });
        m_videoEncoder->SetHorizonHandler([this](int64_t ptsMs) { m_pusher->NoteVideoHorizon(ptsMs); });
    }
    WriteLog(LOGLEVEL_INF, "CPushSession::InitPush Succeed");
    return 0;
}

int CPushSession::UnInitPush()
{
    // Freeing objects whose threads still run would pull the memory from
    // under them: the threads end first.
    StopCapture();
    StopRender();
    stopRunningEncoders();
    // The recorder was started from the pusher's output context, and ends here before
    // StopPushStream frees that context.
    if (m_recording || m_recorder)
        StopLocalRecord(false);
    if (m_pusher)
        m_pusher->StopPushStream();
    // Only the freeing takes the lock exclusively. Held any earlier, it would block a capture
    // thread inside FeedCapturedVideo while StopCapture waits for that thread.
    std::unique_lock<std::shared_mutex> guard(m_objectsLock);
    freeObjects();
    return 0;
}

// The encoders go before the pusher, because their packet and horizon handlers call into m_pusher.
// The caller holds m_objectsLock exclusively.
void CPushSession::freeObjects()
{
    m_videoCapturer.reset();
    m_audioCapturer.reset();
    m_renderer.reset();
    m_videoEncoder.reset();
    m_audioEncoder.reset();
    m_pusher.reset();
}

// Without an encoder the setting is dropped and not kept for later, so the call has an effect only
// after InitPush.
void CPushSession::SetNoiseSuppression(bool on)
{
    std::shared_lock<std::shared_mutex> guard(m_objectsLock);
    if (m_audioEncoder)
        m_audioEncoder->SetNoiseSuppression(on);
}

void CPushSession::SetAudioPitchEnabled(bool on)
{
    if (m_audioCapturer)
        m_audioCapturer->SetPitchEnabled(on);
}

int CPushSession::SetAudioPitch(float tempo, float octaves, float semitones)
{
    return m_audioCapturer ? m_audioCapturer->SetPitch(tempo, octaves, semitones) : 0;
}

// Video is required, audio is optional. When the audio device fails, the video capture is stopped
// again, so a failure leaves neither running.
int CPushSession::StartCapture()
{
    if (!m_videoCapturer)
        return -1;
    if (m_videoCapturer->StartCapture() != 0)
        return -1;
    if (m_audioCapturer && m_audioCapturer->StartCapture() != 0) {
        m_videoCapturer->StopCapture();
        return -1;
    }
    return 0;
}

// Runs without the objects lock: the capture threads take it to feed.
int CPushSession::StopCapture()
{
    if (m_videoCapturer && (m_videoCapturer->IsCapturing()))
        m_videoCapturer->StopCapture();
    if (m_audioCapturer && m_audioCapturer->IsCapturing())
        m_audioCapturer->StopCapture();
    return 0;
}

int CPushSession::StartRender(void *window)
{
    // Without a renderer or a window there is nothing to show.
    if (!m_renderer || !window)
        return 0;
    return m_renderer->StartRender(this, window, m_width, m_height);
}

int CPushSession::StopRender()
{
    if (m_renderer && m_renderer->IsRunning())
        m_renderer->StopRender();
    return 0;
}

// The pusher object outlives StopPush, so its existence alone does not prove that the output is
// open.
int CPushSession::StartEncode()
{
    if (!m_videoEncoder || !m_audioEncoder)
        return -1;
    // After a stop of the pusher the encoders' codec contexts are gone.
    if (!m_pusher || !m_pusher->IsInitialised()) {
        WriteLog(LOGLEVEL_ERRORR, "CPushSession::StartEncode the output is closed");
        return -1;
    }
    if (m_videoEncoder->StartEncode() != 0)
        return -1;
    if (m_audioEncoder->StartEncode() != 0)
        return -1;
    return 0;
}

int CPushSession::StopEncode()
{
    if (m_videoEncoder)
        m_videoEncoder->StopEncode();
    if (m_audioEncoder)
        m_audioEncoder->StopEncode();
    return 0;
}

// Asks each encoder whether it was started, since the tear-down also comes here when encoding
// never began.
void CPushSession::stopRunningEncoders()
{
    if (m_videoEncoder && m_videoEncoder->IsStarted())
        m_videoEncoder->StopEncode();
    if (m_audioEncoder && m_audioEncoder->IsStarted())
        m_audioEncoder->StopEncode();
}

// Also fails after StopPush: the output is closed then, and InitPush does not reopen a pusher that
// exists, so UnInitPush has to come in between.
int CPushSession::StartPush()
{
    if (!m_pusher)
        return -1;
    return m_pusher->StartPushStream();
}

int CPushSession::StopPush()
{
    if (!m_pusher)
        return 0;
    // Stopping the pusher closes the codec contexts the encoders work with.
    stopRunningEncoders();
    m_pusher->StopPushStream();
    return 0;
}

// Needs an initialised pusher, because the recorder is set up from its output context. A null
// format means "ts", the one format accepted.
int CPushSession::StartLocalRecord(const char *folder, const char *name, const char *format)
{
    if (m_recording)
        return -1;
    {
        std::lock_guard<std::mutex> guard(m_recordLock);
        m_recorder.reset();
    }
    const char *kind = format ? format : "ts";
    if (!m_pusher || !m_pusher->IsInitialised() || !folder || !name || strcmp(kind, "ts") != 0)
        return -1;
    std::unique_ptr<ILocalRecord> recorder = CreateTsRecord();
    if (!recorder) {
        WriteLog(LOGLEVEL_ERRORR, "CPushSession::StartLocalRecord recording is not available");
        return -1;
    }
    recorder->Reset();
    // The file work is done before m_recordLock is taken and while m_recording is still false, so
    // it does not hold up the encoder threads.
    if (recorder->Start(folder, name, m_pusher->OutputContext()) != 0)
        return -1;
    std::lock_guard<std::mutex> guard(m_recordLock);
    m_recorder = std::move(recorder);
    // Raised after the recorder is in place: an encoder thread that sees the flag finds a recorder
    // that has already started.
    m_recording = true;
    return 0;
}

int CPushSession::StopLocalRecord(bool flag)
{
    // Cleared before waiting for the lock, so encoder threads turn away at once instead of
    // queueing behind Stop, which first writes out the remaining packets.
    m_recording = false;
    std::lock_guard<std::mutex> guard(m_recordLock);
    if (!m_recorder)
        return -1;
    m_recorder->Stop(flag);
    m_recorder.reset();
    return 0;
}

// The caller holds m_objectsLock shared and has checked that the encoder and the pusher exist.
bool CPushSession::feedVideo(const char *frame, int width, int height, long long ptsMs)
{
    if (width != m_videoEncoder->width() || height != m_videoEncoder->height()) {
        // exchange returns the previous value, so only the first of a row of refused pictures is
        // logged; one that fits arms the message again.
        if (!m_sizeRefused.exchange(true))
            WriteLog(LOGLEVEL_ERRORR, "CPushSession::AddVideo refused a %dx%d picture for a %dx%d encoder",
                     width, height, m_videoEncoder->width(), m_videoEncoder->height());
        return false;
    }
    m_sizeRefused = false;
    // Noted only after the size check: pictures of the wrong size do not count as video, and the
    // pusher's watchdog will report that none arrives.
    m_pusher->NoteVideoArrival(ptsMs);
    m_videoEncoder->AddVideo(reinterpret_cast<const uint8_t *>(frame), width, height, ptsMs);
    return true;
}

// Returns -1 for bad arguments or a refused size, but 0 when there is no encoder or pusher yet, in
// which case the picture is dropped.
int CPushSession::AddVideo(const char *frame, int width, int height, long long ptsMs)
{
    if (!frame || width <= 0 || height <= 0)
        return -1;
    // 0 stands for "now". Audio and video have to use the same clock, since the pusher orders the
    // packets of both by comparing these stamps.
    if (ptsMs == 0)
        ptsMs = static_cast<long long>(GetCurrentTimeMs());
    std::shared_lock<std::shared_mutex> guard(m_objectsLock);
    if (!m_videoEncoder || !m_pusher)
        return 0;
    return feedVideo(frame, width, height, ptsMs) ? 0 : -1;
}

int CPushSession::AddAudio(const short *pcm, int count, long long ptsMs)
{
    if (!pcm || count <= 0)
        return -1;
    if (ptsMs == 0)
        ptsMs = static_cast<long long>(GetCurrentTimeMs());
    std::shared_lock<std::shared_mutex> guard(m_objectsLock);
    if (!m_audioEncoder || !m_pusher)
        return 0;
    // The arrival is noted before encoding, so the watchdog judges the caller's supply of PCM and
    // not the encoder's speed.
    m_pusher->NoteAudioArrival(ptsMs);
    m_audioEncoder->AddAudio(pcm, count, ptsMs);
    return 0;
}

// Runs on the capture thread. The picture goes to the preview and the encoder under the shared
// lock, and then to the caller's callback, which also gets pictures that feedVideo refused.
int CPushSession::FeedCapturedVideo(const char *frame, int width, int height, long long ptsMs)
{
    {
        std::shared_lock<std::shared_mutex> guard(m_objectsLock);
        if (frame && m_renderer)
            m_renderer->AddFrame(reinterpret_cast<const uint8_t *>(frame), width, height);
        if (frame && m_videoEncoder && m_pusher)
            feedVideo(frame, width, height, ptsMs);
    }
    // The lock is released by now: a callback may call back into the session, and a method that
    // takes m_objectsLock would lock it a second time on this thread.
    const Callbacks cb = callbacks();
    if (cb.videoFrame)
        cb.videoFrame(handle(), frame, width, height, ptsMs, cb.user);
    return 0;
}

// Notes the arrival even though nothing is encoded here, so the watchdog sees a working capture
// device whatever the caller does with the PCM.
int CPushSession::FeedCapturedAudio(const short *pcm, int count, long long ptsMs)
{
    {
        std::shared_lock<std::shared_mutex> guard(m_objectsLock);
        if (m_audioEncoder && m_pusher)
            m_pusher->NoteAudioArrival(ptsMs);
    }
    // The PCM reaches the encoder only when the caller hands it back.
    const Callbacks cb = callbacks();
    if (cb.pcm)
        cb.pcm(handle(), pcm, count, ptsMs, cb.user);
    return 0;
}

// -1 tells "no pusher" apart from a rate of 0; the byte count below returns 0 in both cases.
int CPushSession::SendFrameRate() const
{
    std::shared_lock<std::shared_mutex> guard(m_objectsLock);
    return m_pusher ? m_pusher->SendFrameRate() : -1;
}

long long CPushSession::SendBytesLastSecond() const
{
    std::shared_lock<std::shared_mutex> guard(m_objectsLock);
    return m_pusher ? static_cast<long long>(m_pusher->BytesLastSecond()) : 0;
}

void CPushSession::record(AVPacket *packet, int64_t ptsMs)
{
    // A cheap test without the lock for the usual case of no recording. It is repeated under the
    // lock, because StopLocalRecord may have run in between.
    if (!m_recording)
        return;
    std::lock_guard<std::mutex> guard(m_recordLock);
    if (!m_recording || !m_recorder)
        return;
    // Written into the encoder's own packet, so the packet callback that follows sees milliseconds
    // in pts and dts while a recording runs.
    packet->pts = packet->dts = ptsMs;
    m_recorder->PushPacket(packet);
}

// The encoder threads run only while the pusher exists (it is stopped and
// freed after them), so these need no lock of the objects.
void CPushSession::OnVideoPacket(AVPacket *packet, int64_t ptsMs)
{
    // Goes first because the pusher copies the bytes and takes the stamp separately, so it is
    // untouched by the stamps that record sets afterwards.
    m_pusher->QueueVideoPacket(*packet, ptsMs);
    record(packet, ptsMs);
    const Callbacks cb = callbacks();
    if (cb.videoPacket)
        cb.videoPacket(handle(), packet, packet->size, ptsMs, packet->stream_index, packet->flags, cb.user);
}

void CPushSession::OnAudioPacket(AVPacket *packet, int64_t ptsMs)
{
    m_pusher->QueueAudioPacket(*packet, ptsMs);
    record(packet, ptsMs);
    const Callbacks cb = callbacks();
    if (cb.audioPacket)
        cb.audioPacket(handle(), packet, packet->size, ptsMs, packet->stream_index, packet->flags, cb.user);
}
