/*
 * Plays a live stream through the SDK, opening and closing the player on pool threads. The stream
 * and its runnables share a record, whose atomic state settles who must release the player. The
 * creator moves it from Creating to Running or GivenUp, and the stream sets GivenUp when it lets
 * go. A failed open is retried after a fixed wait; a broken stream is rebuilt at once or after a
 * growing delay. Both ways drop the old record with deletePullStream() before createPullStream()
 * makes a new one.
 */
#include "hxpullstream.h"
#include "hxpullstream_p.h"

#include "hxframeevent.h"
#include "hxmediaregistry_p.h"
#include "hxsafeurl_p.h"

#include <QLoggingCategory>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcPullStream, "Hx.PullStream")

namespace {

constexpr int RetryIntervalMs = 5000;
constexpr int OpenTimeoutMs = 5000;
constexpr int FirstRebuildDelayMs = 1000;
// Caps the growing delay, which would otherwise reach 8000.
constexpr int LongestRebuildDelayMs = 5000;

// Each step still needs the handle, so releasing it comes last. Called only from the runnables,
// which keeps the stream's thread from waiting for the SDK.
void releasePull(HX_HANDLE handle)
{
    qCDebug(lcPullStream, "Stopping Pull ...");
    HX_StopPullEx(handle);
    qCDebug(lcPullStream, "Uninitializing Pull Handle ...");
    HX_UnInitPullEx(handle);
    qCDebug(lcPullStream, "Deleting HxPullStream Handle.");
    HX_ReleasePullEx(handle);
    qCDebug(lcPullStream, "Deleting HxPullStream Handle ok.");
}

} // namespace

// The token and the volume are passed by value, because run() is on another thread and must not
// read the record's user field or the stream.
HxPullStreamCreator::HxPullStreamCreator(std::shared_ptr<HxPullRecord> record, void *user, int volume)
    : m_record(std::move(record))
    , m_user(user)
    , m_volume(volume)
{
}

// Takes the SDK steps in turn, going on only while they return 0, and then settles through the
// record's state who owns the handle.
void HxPullStreamCreator::run()
{
    qCDebug(lcPullStream, "Creating HxPullStream Handle.");
    HX_HANDLE handle = HX_CreatePullEx();
    qCDebug(lcPullStream, "Initializing HxPullStream Handle.");
    // Pictures go to the stream's surface; the SDK plays the sound itself.
    bool ok = HX_SetCALLBACK_PULL_Ex(handle, &HxLiveStreamPrivate::captureVideoYuv, nullptr, m_user) == 0;
    if (ok) {
        qCDebug(lcPullStream, "InitData: RTMP Url: %s", qUtf8Printable(hxSafeUrl(m_record->url)));
        const QByteArray url = m_record->url.toUtf8();
        ok = HX_InitPullEx(handle, url.constData(), OpenTimeoutMs) == 0;
    }
    if (ok) {
        qCDebug(lcPullStream, "1111Starting Pull ...  %s", qUtf8Printable(m_record->deviceName));
        const QByteArray device = m_record->deviceName.toUtf8();
        ok = HX_StartPullEx(handle, false, device.constData()) == 0;
        if (ok)
            HX_PullSetAudioVolume(handle, m_volume);
    }

    bool handedOver = false;
    int expected = HxPullRecord::Creating;
    if (ok) {
        // Stored before the state becomes Running, since whoever sees Running goes on to read the
        // handle.
        m_record->handle.store(handle);
        // This fails when the stream has set GivenUp meanwhile. No deleter was queued then, so the
        // player just made is released at the end of this method.
        if (m_record->state.compare_exchange_strong(expected, HxPullRecord::Running)) {
            handedOver = true;
            qCDebug(lcPullStream, "Create HxPullStream: Done.");
        } else {
            m_record->handle.store(nullptr);
            qCDebug(lcPullStream, "Create HxPullStream: Free.");
        }
    } else if (m_record->state.compare_exchange_strong(expected, HxPullRecord::GivenUp)) {
        // The open failed while the stream still wanted it. The event carries no picture; it lets
        // the stream's event() find the state GivenUp and start the retry timer.
        HxMediaRegistry::postEvent(m_user, new HxFrameEvent(new HxFrameRecord {QVideoFrame(), 1}));
    }

    if (!handedOver && handle)
        releasePull(handle);
}

HxPullStreamDeleter::HxPullStreamDeleter(std::shared_ptr<HxPullRecord> record)
    : m_record(std::move(record))
{
}

void HxPullStreamDeleter::run()
{
    // The exchange gives the handle to one taker only, so it cannot be released twice.
    HX_HANDLE handle = m_record->handle.exchange(nullptr);
    if (handle)
        releasePull(handle);
}

HxPullStreamPrivate::HxPullStreamPrivate() = default;
HxPullStreamPrivate::~HxPullStreamPrivate() = default;

// Null while a player is being set up and after it was given up, so callers can leave out the SDK
// call.
HX_HANDLE HxPullStreamPrivate::runningHandle() const
{
    if (!record || record->state.load() != HxPullRecord::Running)
        return nullptr;
    return record->handle.load();
}

void HxPullStreamPrivate::createPullStream()
{
    Q_Q(HxPullStream);
    if (status != HxLiveStream::Stopped) {
        qCDebug(lcPullStream, "HxPullStream Already Exists.");
        return;
    }
    const QString text = url.toString();
    if (text.isEmpty()) {
        qCDebug(lcPullStream, "Empty RTMP Url.");
        return;
    }
    if (!record)
        record = std::make_shared<HxPullRecord>();
    const int state = record->state.load();
    // Only a record in state New or GivenUp may be filled in again: a creator may still be reading
    // the texts of one that is Creating.
    if (state == HxPullRecord::Creating || state == HxPullRecord::Running) {
        qCDebug(lcPullStream, "HxPullStream Already Exists.");
        return;
    }
    record->url = text;
    record->deviceName = deviceName;
    // Each player gets a fresh token. In a new record the old one is null, which remove() ignores.
    HxMediaRegistry::remove(record->user);
    record->user = HxMediaRegistry::add(q);
    q->setStatus(HxLiveStream::Starting);
    record->state.store(HxPullRecord::Creating);
    QThreadPool::globalInstance()->start(new HxPullStreamCreator(record, record->user, volume));
}

void HxPullStreamPrivate::deletePullStream()
{
    Q_Q(HxPullStream);
    // A rebuild still waiting belongs to the player that is being dropped.
    rebuildTimer->stop();
    if (!record)
        return;
    q->setStatus(HxLiveStream::Stopped);
    stopSurface();
    // A Running player has no other owner, so a deleter is queued for it. If the state was
    // Creating, the creator will find GivenUp and release the player itself.
    if (record->state.exchange(HxPullRecord::GivenUp) == HxPullRecord::Running)
        QThreadPool::globalInstance()->start(new HxPullStreamDeleter(record));
    dropRecord();
}

void HxPullStreamPrivate::dropRecord()
{
    HxMediaRegistry::remove(record->user);
    record->user = nullptr;
    // Runnables hold references of their own, so the record lives on until they finish.
    record.reset();
}

// Counts one more break and works out the wait from it. The first gives 0, the second 1000 << 0 =
// 1000, the third 2000, the fourth 4000; from the fifth on, 1000 << 3 = 8000 is cut to 5000.
// Limiting the shift to 3 keeps it from overflowing however many breaks there are.
int HxPullStreamPrivate::nextRebuildDelay()
{
    ++breaks;
    if (breaks <= 1)
        return 0;
    const int doublings = qMin(breaks - 2, 3);
    return qMin(FirstRebuildDelayMs << doublings, LongestRebuildDelayMs);
}

HxPullStream::HxPullStream(QObject *parent)
    : HxLiveStream(*new HxPullStreamPrivate, parent)
{
    Q_D(HxPullStream);
    d->recreateTimer = new QTimer(this);
    d->recreateTimer->setSingleShot(true);
    d->recreateTimer->setInterval(RetryIntervalMs);
    connect(d->recreateTimer, &QTimer::timeout, this, &HxPullStream::retryPullStream);

    d->rebuildTimer = new QTimer(this);
    d->rebuildTimer->setSingleShot(true);
    connect(d->rebuildTimer, &QTimer::timeout, this, [d] {
        if (d->active)
            d->createPullStream();
    });
}

HxPullStream::~HxPullStream()
{
    Q_D(HxPullStream);
    d->detachCallbacks();
    if (!d->record)
        return;
    // The same hand-over as in deletePullStream(), but without a status change on an object that
    // is going away. The callbacks are taken off here because the deleter may run much later.
    if (d->record->state.exchange(HxPullRecord::GivenUp) == HxPullRecord::Running) {
        HX_SetCALLBACK_PULL_Ex(d->record->handle.load(), nullptr, nullptr, nullptr);
        QThreadPool::globalInstance()->start(new HxPullStreamDeleter(d->record));
    }
    d->dropRecord();
}

QString HxPullStream::deviceName() const
{
    Q_D(const HxPullStream);
    return d->deviceName;
}

void HxPullStream::setDeviceName(const QString &name)
{
    Q_D(HxPullStream);
    if (d->deviceName == name)
        return;
    d->deviceName = name;
    Q_EMIT deviceNameChanged();
    if (!d->active)
        return;
    // The SDK is given the device name when a player starts, so a new name needs a new player.
    d->deletePullStream();
    setDownFlow(0);
    d->createPullStream();
}

int HxPullStream::downFlow() const
{
    Q_D(const HxPullStream);
    return d->downFlow;
}

void HxPullStream::setDownFlow(int downFlow)
{
    Q_D(HxPullStream);
    if (d->downFlow == downFlow)
        return;
    d->downFlow = downFlow;
    Q_EMIT downFlowChanged(downFlow);
}

bool HxPullStream::_q_start()
{
    Q_D(HxPullStream);
    // A new start does not inherit the delay of earlier breaks.
    d->breaks = 0;
    d->createPullStream();
    // True although the player is only queued by now; a failed open is reported later by an event.
    return true;
}

void HxPullStream::_q_stop()
{
    Q_D(HxPullStream);
    d->recreateTimer->stop();
    d->deletePullStream();
    setDownFlow(0);
}

void HxPullStream::retryPullStream()
{
    Q_D(HxPullStream);
    // The stream may have been stopped or rebuilt while the timer ran, so only a record that is
    // still given up is retried.
    if (!d->record || !d->active || d->record->state.load() != HxPullRecord::GivenUp)
        return;
    qCInfo(lcPullStream, "Retry now 2.");
    d->deletePullStream();
    d->createPullStream();
}

// While the stream is active, every code that comes here counts as a break: the player is dropped
// at once, and only the rebuilding may wait.
void HxPullStream::mediaEvent(int code)
{
    Q_D(HxPullStream);
    if (d->active) {
        qCInfo(lcPullStream, "Retry now 1.");
        d->deletePullStream();
        const int delay = d->nextRebuildDelay();
        if (delay == 0) {
            d->createPullStream();
        } else {
            qCInfo(lcPullStream, "Broke again before any data came: rebuilding in %d ms.", delay);
            d->rebuildTimer->start(delay);
        }
    }
    HxLiveStream::mediaEvent(code);
}

void HxPullStream::mediaEvent(int kind, int value)
{
    Q_D(HxPullStream);
    if (kind == 7) {
        // Data is flowing again, so the next break is once more rebuilt without a delay.
        if (value > 0)
            d->breaks = 0;
        setDownFlow(value);
    }
    HxLiveStream::mediaEvent(kind, value);
}

void HxPullStream::onVolumeChanged()
{
    Q_D(HxPullStream);
    if (HX_HANDLE handle = d->runningHandle())
        HX_PullSetAudioVolume(handle, d->volume);
}

bool HxPullStream::event(QEvent *event)
{
    Q_D(HxPullStream);
    // The frame alone does not prove a failure: the record must also be GivenUp before a retry is
    // timed. The base class gets the event in either case.
    if (event->type() == HxFrameEvent::registeredType()
        && static_cast<HxFrameEvent *>(event)->status() != -1) {
        if (d->record && d->active && d->record->state.load() == HxPullRecord::GivenUp)
            d->recreateTimer->start();
    }
    return HxLiveStream::event(event);
}
