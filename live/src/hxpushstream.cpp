/*
 * Pushes captured pictures and sound to an RTMP address through the SDK, whose slow setup and
 * teardown run on pool threads. Stream and runnables share one record per session; its atomic
 * state decides who frees the handle, as each side changes it in a single atomic step. A start
 * queues a creator, which either hands over a running handle or gives up, and then posts an event
 * to the stream. That event, or an error code from the SDK, arms one of two retry timers while the
 * stream is active. Media is passed on only while the record is running.
 */
#include "hxpushstream.h"
#include "hxpushstream_p.h"

#include "hxframeevent.h"
#include "hxmediaregistry_p.h"
#include "hxsafeurl_p.h"

#include <QLoggingCategory>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcPushStream, "Hx.PushStream")

namespace {

// Shared by both retry timers.
constexpr int RetryIntervalMs = 5000;
constexpr int StatisticsIntervalMs = 1000;
constexpr int NetworkTimeoutMs = 2000;
// More pictures than this in one second: the lesson is live.
constexpr int RunningFrameRate = 10;
// The frame rate for sizes outside the table (the SDK's own default).
constexpr int DefaultFrameRate = 15;

// Stops encoder and sender but keeps the handle; the callers release it afterwards.
void releasePush(HX_HANDLE handle)
{
    qCDebug(lcPushStream, "Stopping Encode.");
    HX_StopEncode(handle);
    qCDebug(lcPushStream, "Stopping Push ...");
    HX_StopPush(handle);
}

} // namespace

// Only exact sizes match. Anything else gets a bit rate of 0, for which the creator leaves the
// SDK's setting alone and logs nothing.
HxPushEncoding hxPushEncoding(const QSize &resolution)
{
    if (resolution == QSize(1280, 720))
        return {1024000, 30, "Video encode bit rate: 1024,000  fps: 30"};
    if (resolution == QSize(1278, 718))
        return {500000, 20, "Video encode bit rate: 500,000  fps: 20"};
    if (resolution == QSize(960, 540))
        return {300000, 15, "Video encode bit rate: 300,000  fps: 15"};
    if (resolution == QSize(640, 360))
        return {200000, 15, "Video encode bit rate: 200,000  fps: 15"};
    return {0, DefaultFrameRate, nullptr};
}

HxPushStreamCreator::HxPushStreamCreator(std::shared_ptr<HxPushRecord> record, void *user,
                                         const QSize &resolution)
    : m_record(std::move(record))
    , m_user(user)
    , m_resolution(resolution)
{
}

// Each step runs only if the one before it succeeded; a failure anywhere falls through to the
// settlement at the end.
void HxPushStreamCreator::run()
{
    qCDebug(lcPushStream, "Creating PushStream Handle.");
    HX_HANDLE handle = HX_CreatePush();
    qCDebug(lcPushStream, "Initializing PushStream Handle.");

    // The SDK calls the frame callback only for pictures it captures itself,
    // and the stream captures outside the SDK: it is registered all the same,
    // so that the SDK has the stream's user pointer for its info events.
    bool ok = HX_SetCALLBACK_PUSH(handle, &HxLiveStreamPrivate::captureVideoYuv, nullptr, nullptr, nullptr,
                                  m_user)
        == 0;
    if (ok) {
        qCDebug(lcPushStream, "InitData: RTMP Url: %s %dx%d", qUtf8Printable(hxSafeUrl(m_record->url)),
                m_resolution.width(), m_resolution.height());
        const HxPushEncoding encoding = hxPushEncoding(m_resolution);
        if (encoding.bitRate > 0) {
            qCDebug(lcPushStream, "%s", encoding.logLine);
            HX_SetVideoEnPara(handle, encoding.bitRate);
        }
        HX_SetVideoCapPara(handle, m_resolution.width(), m_resolution.height(), encoding.frameRate);
        const QByteArray url = m_record->url.toUtf8();
        ok = HX_InitPush(handle, nullptr, nullptr, url.constData(), false, NetworkTimeoutMs) == 0;
    }
    if (ok) {
        qCDebug(lcPushStream, "Starting Encode.");
        ok = HX_StartEncode(handle) == 0;
    }
    if (ok) {
        qCDebug(lcPushStream, "Starting Push ...");
        ok = HX_StartPush(handle) == 0;
    }

    bool handedOver = false;
    // The stream may let the record go at any moment during the setup, and the exchanges below
    // settle the race. If the state is still Creating, this thread moves it on. If
    // deletePushStream() was first, it saw Creating and queued no deleter, so the handle must be
    // freed here.
    int expected = HxPushRecord::Creating;
    if (ok) {
        m_record->handle.store(handle);
        if (m_record->state.compare_exchange_strong(expected, HxPushRecord::Running)) {
            handedOver = true;
            HxMediaRegistry::postEvent(m_user, new HxFrameEvent(new HxFrameRecord {QVideoFrame(), 1}));
            qCDebug(lcPushStream, "Create PushStream: Done.");
        } else {
            // Released by the stream while it was being set up.
            m_record->handle.store(nullptr);
            qCDebug(lcPushStream, "Create PushStream: Free.");
        }
    } else if (m_record->state.compare_exchange_strong(expected, HxPushRecord::GivenUp)) {
        // The same event as on success: event() tells the two apart by the record's state. Nothing
        // is posted when the stream has already let go.
        HxMediaRegistry::postEvent(m_user, new HxFrameEvent(new HxFrameRecord {QVideoFrame(), 1}));
    }

    // Covers a failed setup as well as one the stream abandoned. After a handover the handle
    // belongs to the record, and a deleter frees it.
    if (!handedOver && handle) {
        releasePush(handle);
        qCDebug(lcPushStream, "Deleting PushStream Handle.");
        HX_ReleasePush(handle);
    }
}

HxPushStreamDeleter::HxPushStreamDeleter(std::shared_ptr<HxPushRecord> record)
    : m_record(std::move(record))
{
}

void HxPushStreamDeleter::run()
{
    // Taken out in one step, so that no second run could release the same handle.
    HX_HANDLE handle = m_record->handle.exchange(nullptr);
    if (!handle)
        return;
    releasePush(handle);
    qCDebug(lcPushStream, "HX_ReleasePush HxPushStream Handle.");
    HX_ReleasePush(handle);
    qCDebug(lcPushStream, "HX_ReleasePush HxPushStream Handle ok.");
}

HxPushStreamPrivate::HxPushStreamPrivate() = default;
HxPushStreamPrivate::~HxPushStreamPrivate() = default;

HX_HANDLE HxPushStreamPrivate::runningHandle() const
{
    // State before handle: the creator stores them the other way round, so whoever sees Running
    // also finds the handle.
    if (!record || record->state.load() != HxPushRecord::Running)
        return nullptr;
    return record->handle.load();
}

void HxPushStreamPrivate::createPushStream()
{
    Q_Q(HxPushStream);
    // deletePushStream() sets the status back to Stopped, so a retry has to go through it before a
    // new session can be created.
    if (status != HxLiveStream::Stopped) {
        qCDebug(lcPushStream, "PushStream Already Exists.");
        return;
    }
    if (url.isEmpty()) {
        qCDebug(lcPushStream, "Empty RTMP Url.");
        return;
    }
    // Without a size there is nothing the encoder could be opened for, and
    // every picture would be dropped.
    if (resolution.width() <= 0 || resolution.height() <= 0) {
        qCWarning(lcPushStream, "Invalid resolution %dx%d.", resolution.width(), resolution.height());
        return;
    }
    if (!record)
        record = std::make_shared<HxPushRecord>();
    const int state = record->state.load();
    if (state == HxPushRecord::Creating || state == HxPushRecord::Running) {
        qCDebug(lcPushStream, "PushStream Already Exists.");
        return;
    }
    record->url = url.toString();
    // A new handle, a new token: events of a handle given up before must not
    // reach this one.
    HxMediaRegistry::remove(record->user);
    record->user = HxMediaRegistry::add(q);
    q->setStatus(HxLiveStream::Starting);
    // Must precede the queueing: the creator's exchange expects Creating and would otherwise take
    // the session for abandoned.
    record->state.store(HxPushRecord::Creating);
    // The runnable gets its own copies and a share of the record, so it never touches the stream
    // object, which may be gone before it ends. The pool deletes it after the run.
    QThreadPool::globalInstance()->start(new HxPushStreamCreator(record, record->user, resolution));
}

void HxPushStreamPrivate::deletePushStream()
{
    Q_Q(HxPushStream);
    if (!record)
        return;
    q->setStatus(HxLiveStream::Stopped);
    stopSurface();
    // The old state tells who cleans up. Running: a deleter is queued. Creating: the creator finds
    // GivenUp and frees its handle itself.
    if (record->state.exchange(HxPushRecord::GivenUp) == HxPushRecord::Running)
        QThreadPool::globalInstance()->start(new HxPushStreamDeleter(record));
    dropRecord();
}

void HxPushStreamPrivate::dropRecord()
{
    HxMediaRegistry::remove(record->user);
    record->user = nullptr;
    // Drops only the stream's share; a runnable still at work keeps the record alive through its
    // own.
    record.reset();
}

void HxPushStreamPrivate::statisticsStep()
{
    Q_Q(HxPushStream);
    HX_HANDLE handle = runningHandle();
    if (!handle) {
        q->setFps(0);
        return;
    }
    long long bytes = 0;
    HX_GetSendTotalBytes(handle, bytes);
    q->setUpFlow(static_cast<int>(static_cast<quint32>(bytes)));
    // -1 until the sender has counted its first second.
    int rate = 0;
    HX_GetSendFrameRate(handle, rate);
    q->setFps(qMax(rate, 0));
    // A rate of 10 is not enough, 11 is. A later drop does not take the running flag back here; a
    // stop or a broken connection does.
    if (rate > RunningFrameRate)
        q->setRunning(true);
}

HxPushStream::HxPushStream(QObject *parent)
    : HxLiveStream(*new HxPushStreamPrivate, parent)
{
    Q_D(HxPushStream);
    // Waits after a setup that failed; the timer below it waits after a running connection broke.
    // Both are single-shot, so each retry has to be armed anew.
    d->recreateTimer = new QTimer(this);
    d->recreateTimer->setSingleShot(true);
    d->recreateTimer->setInterval(RetryIntervalMs);
    connect(d->recreateTimer, &QTimer::timeout, this, &HxPushStream::retryPushStream);

    d->reconnectTimer = new QTimer(this);
    d->reconnectTimer->setSingleShot(true);
    d->reconnectTimer->setInterval(RetryIntervalMs);
    connect(d->reconnectTimer, &QTimer::timeout, this, &HxPushStream::retry);

    d->statisticsTimer = new QTimer(this);
    d->statisticsTimer->setInterval(StatisticsIntervalMs);
    connect(d->statisticsTimer, &QTimer::timeout, this, [d] { d->statisticsStep(); });
}

HxPushStream::~HxPushStream()
{
    Q_D(HxPushStream);
    d->detachCallbacks();
    if (!d->record)
        return;
    // The same settlement as in deletePushStream(), but without changing the status, since the
    // stream is already being destroyed. A running handle also loses its callbacks and user
    // pointer before the deleter gets it.
    if (d->record->state.exchange(HxPushRecord::GivenUp) == HxPushRecord::Running) {
        HX_SetCALLBACK_PUSH(d->record->handle.load(), nullptr, nullptr, nullptr, nullptr, nullptr);
        QThreadPool::globalInstance()->start(new HxPushStreamDeleter(d->record));
    }
    d->dropRecord();
}

int HxPushStream::upFlow() const
{
    Q_D(const HxPushStream);
    return d->upFlow;
}

void HxPushStream::setUpFlow(int upFlow)
{
    Q_D(HxPushStream);
    if (d->upFlow == upFlow)
        return;
    d->upFlow = upFlow;
    Q_EMIT upFlowChanged(upFlow);
}

bool HxPushStream::_q_start()
{
    Q_D(HxPushStream);
    // Returns before the session exists; until it runs, statisticsStep() finds no handle and
    // reports 0 frames per second.
    d->createPushStream();
    d->statisticsTimer->start();
    return true;
}

void HxPushStream::_q_stop()
{
    Q_D(HxPushStream);
    // The timers go first, so that no retry is left pending to bring the session back.
    d->statisticsTimer->stop();
    d->reconnectTimer->stop();
    d->recreateTimer->stop();
    setFps(0);
    setUpFlow(0);
    d->deletePushStream();
    setRunning(false);
}

void HxPushStream::retry()
{
    Q_D(HxPushStream);
    if (d->active)
        d->createPushStream();
}

void HxPushStream::retryPushStream()
{
    Q_D(HxPushStream);
    if (!d->record || !d->active || d->record->state.load() != HxPushRecord::GivenUp)
        return;
    qCInfo(lcPushStream, "Retry now 2.");
    // Not redundant: the failed session left the status at Starting, with which createPushStream()
    // would refuse.
    d->deletePushStream();
    d->createPushStream();
}

void HxPushStream::mediaEvent(int code)
{
    Q_D(HxPushStream);
    // Missing sound or pictures are only reported and the session stays up. Any other code counts
    // as a lost connection while the stream is active.
    if (code == HX_PUSH_SEND_NO_AUDIO_DATA_ERROR) {
        qCInfo(lcPushStream, "audio data lost");
        Q_EMIT audioDataLost();
    } else if (code == HX_PUSH_SEND_NO_VIDEO_DATA_ERROR) {
        qCInfo(lcPushStream, "video data lost");
        Q_EMIT videoDataLost();
    } else if (d->active) {
        qCInfo(lcPushStream, "Retry now 1.");
        d->deletePushStream();
        setRunning(false);
        // Only one retry may be pending: the reconnect timer replaces the recreate timer here, and
        // event() does the reverse.
        d->recreateTimer->stop();
        d->reconnectTimer->start();
        Q_EMIT connectionBroken();
    }
    HxLiveStream::mediaEvent(code);
}

bool HxPushStream::event(QEvent *event)
{
    Q_D(HxPushStream);
    if (event->type() == HxFrameEvent::registeredType()
        && static_cast<HxFrameEvent *>(event)->status() != -1) {
        // Reached after a successful setup too, where the state is Running and nothing is armed.
        // GivenUp means the creator failed, and retryPushStream() follows after 5 s.
        if (d->record && d->active && d->record->state.load() == HxPushRecord::GivenUp) {
            d->reconnectTimer->stop();
            d->recreateTimer->start();
        }
    }
    return HxLiveStream::event(event);
}

void HxPushStream::presentAudioEvent(HxMediaSource *source, qint64 pts, const char *data, int size)
{
    Q_D(HxPushStream);
    Q_UNUSED(source)
    HX_HANDLE handle = d->runningHandle();
    // Less than 2 bytes holds no 16-bit sample. The SDK is given a count of samples, not bytes:
    // 4096 bytes are passed as 2048.
    if (!handle || !data || size < 2)
        return;
    HX_AddCaptureData_Pcm(handle, reinterpret_cast<const short *>(data), size / 2, pts);
}

void HxPushStream::presentVideoEvent(HxMediaSource *source, qint64 pts, const char *data, int size)
{
    Q_D(HxPushStream);
    Q_UNUSED(source)
    Q_UNUSED(pts)
    const int width = d->resolution.width();
    const int height = d->resolution.height();
    // A planar 4:2:0 picture takes one and a half bytes per pixel: 1280x720 must come as exactly
    // 1,382,400 bytes. Other sizes are dropped.
    if (width <= 0 || height <= 0 || !data || size != width * height * 3 / 2)
        return;
    // Pictures are stamped with the SDK's clock on arrival; their own time stamp is not used.
    long long now = 0;
    HX_GetCurrentTime(now);
    if (HX_HANDLE handle = d->runningHandle())
        HX_AddCaptureData_Yuv(handle, data, width, height, now);
}
