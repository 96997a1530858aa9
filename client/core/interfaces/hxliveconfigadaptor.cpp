/*
 * Keeps the state of live pushing and pulling in one object, whose setters store a changed value
 * and then signal it. Switching a push on first switches a pull off, and the reverse, and each
 * direction has a shared-memory block for frames that follows its switch and its resolution. A new
 * push has to be reported live through setPushing() before the time-out, or cancelPush() ends it.
 * The data-loss and restart slots look at activePush and pushing to choose between cancelling and
 * carrying on. The window slots only forward requests as signals.
 */
#include "hxliveconfigadaptor.h"
#include "hxliveconfigadaptor_p.h"

#include "hxpushframeformat.h"
#include "hxsafeurl.h"
#include "hxsharedblock.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLiveConfigAdaptor, "Hx.LiveConfigadaptor")

namespace {

// The time a push gets to go live, counted from setActivePush(true) or from a restart of the live
// core: 20 seconds.
constexpr int PushTimeoutMs = 20000;

HxLiveConfigAdaptor *s_instance = nullptr;

const char *yesNo(bool value)
{
    return value ? "true" : "false";
}

// The returned bytes last until the end of the full expression, so constData() may go straight
// into a log call but its pointer must not be kept.
QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

// The "type" entry of a call map, as the log shows it.
QByteArray callType(const QVariantMap &map)
{
    // A map without that entry gives an empty text. The other entries stay out of the log.
    return local(map.value(QStringLiteral("type")).toString());
}

} // namespace

HxLiveConfigAdaptor::HxLiveConfigAdaptor(QObject *parent)
    : HxLiveConfigAdaptor(*new HxLiveConfigAdaptorPrivate(this), parent)
{
}

HxLiveConfigAdaptor::HxLiveConfigAdaptor(HxLiveConfigAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    Q_D(HxLiveConfigAdaptor);
    d->pushTimeout = new QTimer(this);
    d->pushTimeout->setSingleShot(true);
    d->pushTimeout->setInterval(PushTimeoutMs);
    // Started by setActivePush(true) and liveCoreRestarted(); stopped when the push turns live,
    // when it is switched off and by the two data-loss slots. The timer is single-shot, so one
    // start leads to one cancellation at most.
    connect(d->pushTimeout, &QTimer::timeout, this, [d] { d->cancelPush(); });
    s_instance = this;
}

HxLiveConfigAdaptor::~HxLiveConfigAdaptor()
{
    // An older adaptor that is destroyed must not unregister a newer one.
    if (s_instance == this)
        s_instance = nullptr;
}

HxLiveConfigAdaptor *HxLiveConfigAdaptor::instance()
{
    return s_instance;
}

HxLiveConfigRouteRequests *HxLiveConfigAdaptor::routeRequests() const
{
    Q_D(const HxLiveConfigAdaptor);
    // The cast lets a const method hand out the member itself, so that others can connect to its
    // signals. It lives inside the private object: callers must not delete it or use it after the
    // adaptor is gone.
    return const_cast<HxLiveConfigRouteRequests *>(&d->routes);
}

bool HxLiveConfigAdaptor::isAudioDeviceEnabled() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->audioDeviceEnabled;
}

bool HxLiveConfigAdaptor::isVideoDeviceEnabled() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->videoDeviceEnabled;
}

QString HxLiveConfigAdaptor::audioDeviceName() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->audioDeviceName;
}

QString HxLiveConfigAdaptor::videoDeviceName() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->videoDeviceName;
}

double HxLiveConfigAdaptor::videoMinimumRate() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->videoMinimumRate;
}

QSize HxLiveConfigAdaptor::videoResolution() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->videoResolution;
}

double HxLiveConfigAdaptor::videoMaximumRate() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->videoMaximumRate;
}

QUrl HxLiveConfigAdaptor::livePushUrl() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->livePushUrl;
}

QUrl HxLiveConfigAdaptor::livePullUrl() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->livePullUrl;
}

bool HxLiveConfigAdaptor::sitterMode() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->sitterMode;
}

// The switch that says a push is wanted. pushing() is the report that it really runs; the phase in
// which the first is true and the second still false is the one the time-out watches.
bool HxLiveConfigAdaptor::activePush() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->activePush;
}

bool HxLiveConfigAdaptor::activePull() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->activePull;
}

QString HxLiveConfigAdaptor::activePusher() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->activePusher;
}

QSize HxLiveConfigAdaptor::pushResolution() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->pushResolution;
}

QSize HxLiveConfigAdaptor::pullResolution() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->pullResolution;
}

// Empty while there is no block: the push is off, the size is negative or the block could not be
// made. During activePushChanged() it still holds the name from before the switch, because the
// block is updated after that signal; wait for activePushMemoryNameChanged() to attach.
QString HxLiveConfigAdaptor::activePushMemoryName() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->activePushMemoryName;
}

QString HxLiveConfigAdaptor::activePullMemoryName() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->activePullMemoryName;
}

bool HxLiveConfigAdaptor::pushing() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->pushing;
}

bool HxLiveConfigAdaptor::pulling() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->pulling;
}

int HxLiveConfigAdaptor::pushFps() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->pushFps;
}

int HxLiveConfigAdaptor::pullFps() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->pullFps;
}

int HxLiveConfigAdaptor::sampleVolume() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->sampleVolume;
}

bool HxLiveConfigAdaptor::mixerChannel1Mute() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->mixerChannel1Mute;
}

bool HxLiveConfigAdaptor::mixerChannel2Mute() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->mixerChannel2Mute;
}

bool HxLiveConfigAdaptor::mixerChannel3Mute() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->mixerChannel3Mute;
}

// The setter clamps to 0..100 first and compares afterwards: with 100 stored, a call with 130
// becomes 100, equals the stored value and signals nothing. The other two channels work alike.
int HxLiveConfigAdaptor::mixerChannel1Volume() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->mixerChannel1Volume;
}

int HxLiveConfigAdaptor::mixerChannel2Volume() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->mixerChannel2Volume;
}

int HxLiveConfigAdaptor::mixerChannel3Volume() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->mixerChannel3Volume;
}

bool HxLiveConfigAdaptor::autoEnterWindow() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->autoEnterWindow;
}

// The last non-empty request. It stays here after it was signalled, and a map equal to it is not
// signalled again, so a repeated request is noticed only if some entry differs. callResponse()
// follows the same rule.
QVariantMap HxLiveConfigAdaptor::callRequest() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->callRequest;
}

QVariantMap HxLiveConfigAdaptor::callResponse() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->callResponse;
}

QString HxLiveConfigAdaptor::speakerDeviceName() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->speakerDeviceName;
}

int HxLiveConfigAdaptor::downFlow() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->downFlow;
}

int HxLiveConfigAdaptor::upFlow() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->upFlow;
}

// Frame blocks.

QString HxLiveConfigAdaptorPrivate::blockName(const char *kind, const QSize &size)
{
    return HxPushFrame::newName(size, kind);
}

// Replaces or drops the block of one direction and returns the name of the new one, or an empty
// name if there is none. QSize() is -1 x -1 and counts as no size, while 0 x 0 passes the check
// and asks for a block of ExtraBytes alone.
QString HxLiveConfigAdaptorPrivate::updateBlock(Block &block, bool on, const QSize &size,
                                                const QString &currentName)
{
    if (!on || size.width() < 0 || size.height() < 0) {
        qCInfo(lcLiveConfigAdaptor, "delete %sMemory: %s", block.kind, local(currentName).constData());
        block.memory.reset();
        return {};
    }
    // The old block goes before the new one is asked for, so this side never holds two frame
    // buffers for one direction, and a failure leaves none.
    block.memory.reset();
    // A size past int cannot be a block; it fails like any refused block
    // instead of wrapping round to a small one.
    const qint64 pixelBytes = qint64(size.width()) * size.height() * 4;
    // With 4 bytes a pixel, 1920 x 1080 gives 8,294,400 bytes and passes. 32768 x 32768 gives
    // 4,294,967,296, past INT_MAX (2,147,483,647); 32-bit arithmetic would have wrapped that to 0.
    // The text in `error` is the one logged for such a size, as HxCreateSharedBlock() is not
    // called then.
    QString name;
    QString error = QStringLiteral("too large");
    if (pixelBytes <= INT_MAX - HxPushFrame::ExtraBytes) {
        // Each name made is also kept in `name`, so the name that is logged and returned is the
        // last one handed out.
        const auto newName = [&name, &block, &size] { return name = blockName(block.kind, size); };
        // A reader still attached when the block goes must not keep it
        // past its own end, however that end comes.
        block.memory = QSharedPointer<QSharedMemory>(
            HxCreateSharedBlock(newName, int(pixelBytes + HxPushFrame::ExtraBytes), &error).release(),
            [](QSharedMemory *memory) {
                HxReleaseSharedBlock(memory);
                delete memory;
            });
    } else {
        // Made for the failure line in the log only; no block gets this name.
        name = blockName(block.kind, size);
    }
    if (block.memory) {
        qCInfo(lcLiveConfigAdaptor, "create %sMemory: %s, %lld + 1024 bytes", block.kind,
               local(name).constData(), pixelBytes);
        return name;
    }
    qCWarning(lcLiveConfigAdaptor, "create %sMemory failed: %s, %lld + 1024 bytes: %s", block.kind,
              local(name).constData(), pixelBytes, local(error).constData());
    return {};
}

// Brings the block in line with the switch and the size, whichever of the two has changed. The
// name is signalled only if it differs: a new size while the push is off goes from empty to empty
// and stays silent, while a new size during a push gives listeners a new name to attach to.
void HxLiveConfigAdaptorPrivate::updatePushBlock()
{
    Q_Q(HxLiveConfigAdaptor);
    const QString name = updateBlock(pushBlock, activePush, pushResolution, activePushMemoryName);
    if (name != activePushMemoryName) {
        activePushMemoryName = name;
        emit q->activePushMemoryNameChanged(name);
    }
    // A push whose width or height is still negative is not cancelled here: setPushResolution()
    // can yet bring the block, and the time-out ends the push if it does not go live.
    if (activePush && pushResolution.width() >= 0 && pushResolution.height() >= 0 && !pushBlock.memory) {
        // Without a block the push would run without pictures, and once it
        // counted as live nothing would end it: it ends now, as a
        // cancelled push, after the setter that got here has finished.
        QTimer::singleShot(0, q, [this] {
            // Checked again because other events may run first: the push may have been switched
            // off by then, or a further change of size may have brought a block.
            if (activePush && !pushBlock.memory)
                cancelPush();
        });
    }
}

// A pull whose block cannot be made stays on with an empty name; unlike the push, it is not
// cancelled.
void HxLiveConfigAdaptorPrivate::updatePullBlock()
{
    Q_Q(HxLiveConfigAdaptor);
    const QString name = updateBlock(pullBlock, activePull, pullResolution, activePullMemoryName);
    if (name != activePullMemoryName) {
        activePullMemoryName = name;
        emit q->activePullMemoryNameChanged(name);
    }
}

// Takes the steps of setActivePull(false) without its test for an equal value, so it signals in
// any case. The caller must know that the pull is on, as setActivePush() does.
void HxLiveConfigAdaptorPrivate::switchPullOffInPlace()
{
    Q_Q(HxLiveConfigAdaptor);
    qCInfo(lcLiveConfigAdaptor, "set activePull: false");
    activePull = false;
    emit q->activePullChanged(false);
    updatePullBlock();
}

// The switch goes off first, which also stops the time-out and drops the block, so a listener to
// pushCanceled() finds activePush() false and no memory name. pushCanceled() is sent even if the
// push was off already; callers that mind must test activePush themselves.
void HxLiveConfigAdaptorPrivate::cancelPush()
{
    Q_Q(HxLiveConfigAdaptor);
    q->setActivePush(false);
    emit q->pushCanceled();
}

// Setters: an equal value does nothing at all.

#define HX_LIVE_BOOL_SETTER(Name, member, line)                                                              \
    void HxLiveConfigAdaptor::set##Name(bool value)                                                          \
    {                                                                                                        \
        Q_D(HxLiveConfigAdaptor);                                                                            \
        if (d->member == value)                                                                              \
            return;                                                                                          \
        qCInfo(lcLiveConfigAdaptor, line "%s", yesNo(value));                                                \
        d->member = value;                                                                                   \
        emit member##Changed(value);                                                                         \
    }
// The member's name also makes the signal's name: pulling gives pullingChanged. The log text is
// joined to "%s" as one format string, so it must be a literal without a percent sign.
// setPushing() is written out below instead, because it has the time-out to handle as well.
HX_LIVE_BOOL_SETTER(Pulling, pulling, "set pulling: ")
HX_LIVE_BOOL_SETTER(MixerChannel1Mute, mixerChannel1Mute, "set mixerChannel1Mute: ")
HX_LIVE_BOOL_SETTER(MixerChannel2Mute, mixerChannel2Mute, "set mixerChannel2Mute: ")
HX_LIVE_BOOL_SETTER(MixerChannel3Mute, mixerChannel3Mute, "set mixerChannel3Mute: ")
#undef HX_LIVE_BOOL_SETTER

// The values the live core reports, many times a second: stored without a
// log line.
#define HX_LIVE_QUIET_SETTER(Name, member)                                                                   \
    void HxLiveConfigAdaptor::set##Name(int value)                                                           \
    {                                                                                                        \
        Q_D(HxLiveConfigAdaptor);                                                                            \
        if (d->member == value)                                                                              \
            return;                                                                                          \
        d->member = value;                                                                                   \
        emit member##Changed(value);                                                                         \
    }
HX_LIVE_QUIET_SETTER(PushFps, pushFps)
HX_LIVE_QUIET_SETTER(PullFps, pullFps)
HX_LIVE_QUIET_SETTER(SampleVolume, sampleVolume)
HX_LIVE_QUIET_SETTER(DownFlow, downFlow)
HX_LIVE_QUIET_SETTER(UpFlow, upFlow)
#undef HX_LIVE_QUIET_SETTER

#define HX_LIVE_VOLUME_SETTER(Name, member, line)                                                            \
    void HxLiveConfigAdaptor::set##Name(int value)                                                           \
    {                                                                                                        \
        Q_D(HxLiveConfigAdaptor);                                                                            \
        value = qBound(0, value, 100);                                                                       \
        if (d->member == value)                                                                              \
            return;                                                                                          \
        qCInfo(lcLiveConfigAdaptor, line "%d", value);                                                       \
        d->member = value;                                                                                   \
        emit member##Changed(value);                                                                         \
    }
HX_LIVE_VOLUME_SETTER(MixerChannel1Volume, mixerChannel1Volume, "set mixerChannel1Volume: ")
HX_LIVE_VOLUME_SETTER(MixerChannel2Volume, mixerChannel2Volume, "set mixerChannel2Volume: ")
HX_LIVE_VOLUME_SETTER(MixerChannel3Volume, mixerChannel3Volume, "set mixerChannel3Volume: ")
#undef HX_LIVE_VOLUME_SETTER

void HxLiveConfigAdaptor::setAudioDeviceEnabled(bool audioDeviceEnabled)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->audioDeviceEnabled == audioDeviceEnabled)
        return;
    qCInfo(lcLiveConfigAdaptor, "set audioDeviceEnabled: %s", yesNo(audioDeviceEnabled));
    d->audioDeviceEnabled = audioDeviceEnabled;
    emit audioDeviceEnabledChanged();
}

void HxLiveConfigAdaptor::setVideoDeviceEnabled(bool videoDeviceEnabled)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->videoDeviceEnabled == videoDeviceEnabled)
        return;
    qCInfo(lcLiveConfigAdaptor, "set videoDeviceEnabled: %s", yesNo(videoDeviceEnabled));
    d->videoDeviceEnabled = videoDeviceEnabled;
    emit videoDeviceEnabledChanged();
}

void HxLiveConfigAdaptor::setAudioDeviceName(const QString &audioDeviceName)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->audioDeviceName == audioDeviceName)
        return;
    qCDebug(lcLiveConfigAdaptor, "set audioDeviceName: %s\n", audioDeviceName.toUtf8().constData());
    d->audioDeviceName = audioDeviceName;
    emit audioDeviceNameChanged(audioDeviceName);
}

void HxLiveConfigAdaptor::setVideoDeviceName(const QString &videoDeviceName)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->videoDeviceName == videoDeviceName)
        return;
    qCInfo(lcLiveConfigAdaptor, "set videoDeviceName: %s", videoDeviceName.toUtf8().constData());
    d->videoDeviceName = videoDeviceName;
    emit videoDeviceNameChanged(videoDeviceName);
}

void HxLiveConfigAdaptor::setVideoMinimumRate(double videoMinimumRate)
{
    Q_D(HxLiveConfigAdaptor);
    // Compares with a relative tolerance of about one part in 10^12: 29.97 after 30 counts as a
    // new rate, while rounding noise in the last digits does not raise a signal.
    if (qFuzzyCompare(d->videoMinimumRate, videoMinimumRate))
        return;
    qCInfo(lcLiveConfigAdaptor, "set videoMinimumRate: %f", videoMinimumRate);
    d->videoMinimumRate = videoMinimumRate;
    emit videoMinimumRateChanged();
}

void HxLiveConfigAdaptor::setVideoResolution(const QSize &videoResolution)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->videoResolution == videoResolution)
        return;
    qCInfo(lcLiveConfigAdaptor, "set videoResolution: %dx%d", videoResolution.width(),
           videoResolution.height());
    d->videoResolution = videoResolution;
    emit videoResolutionChanged();
}

void HxLiveConfigAdaptor::setVideoMaximumRate(double videoMaximumRate)
{
    Q_D(HxLiveConfigAdaptor);
    if (qFuzzyCompare(d->videoMaximumRate, videoMaximumRate))
        return;
    qCInfo(lcLiveConfigAdaptor, "set videoMaximumRate: %f", videoMaximumRate);
    d->videoMaximumRate = videoMaximumRate;
    emit videoMaximumRateChanged();
}

void HxLiveConfigAdaptor::setLivePushUrl(const QUrl &livePushUrl)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->livePushUrl == livePushUrl)
        return;
    // The log gets the hxSafeUrl() form, while the full URL is stored and signalled. Keep it so
    // for new log lines; setLivePullUrl() does the same.
    qCInfo(lcLiveConfigAdaptor, "set livePushUrl: %s", hxSafeUrl(livePushUrl).toUtf8().constData());
    d->livePushUrl = livePushUrl;
    emit livePushUrlChanged(livePushUrl);
}

void HxLiveConfigAdaptor::setLivePullUrl(const QUrl &livePullUrl)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->livePullUrl == livePullUrl)
        return;
    qCInfo(lcLiveConfigAdaptor, "set livePullUrl: %s", hxSafeUrl(livePullUrl).toUtf8().constData());
    d->livePullUrl = livePullUrl;
    emit livePullUrlChanged(livePullUrl);
}

void HxLiveConfigAdaptor::setSitterMode(bool sitterMode)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->sitterMode == sitterMode)
        return;
    qCInfo(lcLiveConfigAdaptor, "set sitterMode: %s", yesNo(sitterMode));
    d->sitterMode = sitterMode;
    emit sitterModeChanged(sitterMode);
    // A warning only: the mode has been set and the running push goes on.
    if (sitterMode && d->activePush)
        qCWarning(lcLiveConfigAdaptor, "Set sitter mode in pushing.");
}

void HxLiveConfigAdaptor::setActivePush(bool activePush)
{
    Q_D(HxLiveConfigAdaptor);
    qCDebug(lcLiveConfigAdaptor, "HxLiveConfigAdaptor::setActivePush %s", yesNo(activePush));
    if (d->activePush == activePush)
        return;
    // The pull ends completely, with its signals and its block, before the push flag changes, so
    // listeners do not see both switches on at this point.
    if (activePush && d->activePull)
        d->switchPullOffInPlace();
    qCInfo(lcLiveConfigAdaptor, "set activePush: %s", yesNo(activePush));
    d->activePush = activePush;
    emit activePushChanged(activePush);
    // Comes after the flag is set, since updatePushBlock() reads it: on true it makes the block,
    // on false it drops it and clears the name.
    d->updatePushBlock();
    // This start is one reason why updatePushBlock() defers its cancellation: a cancelPush() made
    // inside that call would stop the timer, and the line below would then start it again for a
    // push that has already ended.
    if (activePush)
        d->pushTimeout->start();
    else
        d->pushTimeout->stop();
}

void HxLiveConfigAdaptor::setActivePull(bool activePull)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->activePull == activePull)
        return;
    // Goes through the full setter, so the time-out stops and the push block is dropped. A push
    // displaced this way raises activePushChanged(false) but not pushCanceled().
    if (activePull && d->activePush)
        setActivePush(false);
    qCInfo(lcLiveConfigAdaptor, "set activePull: %s", yesNo(activePull));
    d->activePull = activePull;
    emit activePullChanged(activePull);
    d->updatePullBlock();
}

void HxLiveConfigAdaptor::setActivePusher(const QString &activePusher)
{
    Q_D(HxLiveConfigAdaptor);
    // While a push is on, the pusher can be replaced by another name but not cleared. An empty
    // name is taken only once the push is off.
    if ((activePusher.isEmpty() && d->activePush) || d->activePusher == activePusher)
        return;
    qCInfo(lcLiveConfigAdaptor, "set activePusher: %s", local(activePusher).constData());
    d->activePusher = activePusher;
    emit activePusherChanged(activePusher);
    // A change of pusher ends the sitter mode, also when the name was cleared. The order of
    // signals is activePusherChanged() first and sitterModeChanged(false) second.
    if (d->sitterMode) {
        qCInfo(lcLiveConfigAdaptor, "set sitterMode: false");
        d->sitterMode = false;
        emit sitterModeChanged(false);
    }
}

void HxLiveConfigAdaptor::setPushResolution(const QSize &pushResolution)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pushResolution == pushResolution)
        return;
    qCInfo(lcLiveConfigAdaptor, "set pushResolution: %dx%d", pushResolution.width(), pushResolution.height());
    d->pushResolution = pushResolution;
    emit pushResolutionChanged(pushResolution);
    // During a push this swaps the block for one of the new size, under a new name; with the push
    // off the size is just kept for the next switch-on. The running time-out is not restarted.
    d->updatePushBlock();
}

void HxLiveConfigAdaptor::setPullResolution(const QSize &pullResolution)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pullResolution == pullResolution)
        return;
    qCInfo(lcLiveConfigAdaptor, "set pullResolution: %dx%d", pullResolution.width(), pullResolution.height());
    d->pullResolution = pullResolution;
    emit pullResolutionChanged(pullResolution);
    // As for the push, the size is signalled before the block is swapped, so
    // pullResolutionChanged() still finds the old memory name.
    d->updatePullBlock();
}

void HxLiveConfigAdaptor::setPushing(bool pushing)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pushing == pushing)
        return;
    // Only a push that went live ends the time-out: a late "false" of an
    // earlier push must not leave a new one that never goes live running.
    if (pushing)
        d->pushTimeout->stop();
    qCInfo(lcLiveConfigAdaptor, "set pushing: %s", yesNo(pushing));
    d->pushing = pushing;
    emit pushingChanged(pushing);
}

void HxLiveConfigAdaptor::setAutoEnterWindow(bool autoEnterWindow)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->autoEnterWindow == autoEnterWindow)
        return;
    qCInfo(lcLiveConfigAdaptor, "autoEnterWindow: %s", yesNo(autoEnterWindow));
    d->autoEnterWindow = autoEnterWindow;
    emit autoEnterWindowChanged();
}

void HxLiveConfigAdaptor::setCallRequest(const QVariantMap &callRequest)
{
    Q_D(HxLiveConfigAdaptor);
    // An empty map is ignored rather than stored, so a request cannot be cleared through this
    // setter.
    if (callRequest.isEmpty() || d->callRequest == callRequest)
        return;
    qCInfo(lcLiveConfigAdaptor, "set setCallRequest: %s", callType(callRequest).constData());
    d->callRequest = callRequest;
    emit callRequestChanged(callRequest);
}

void HxLiveConfigAdaptor::setCallResponse(const QVariantMap &callResponse)
{
    Q_D(HxLiveConfigAdaptor);
    if (callResponse.isEmpty() || d->callResponse == callResponse)
        return;
    qCInfo(lcLiveConfigAdaptor, "set setCallResponse: %s", callType(callResponse).constData());
    d->callResponse = callResponse;
    emit callResponseChanged(callResponse);
}

void HxLiveConfigAdaptor::setSpeakerDeviceName(const QString &speakerDeviceName)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->speakerDeviceName == speakerDeviceName)
        return;
    qCInfo(lcLiveConfigAdaptor, "set speakerDeviceName: %s", local(speakerDeviceName).constData());
    d->speakerDeviceName = speakerDeviceName;
    emit speakerDeviceNameChanged(speakerDeviceName);
}

// Slots.

void HxLiveConfigAdaptor::callStreamWindow()
{
    // The stream and cloud-disk slots keep no state: unlike the setters, two calls in a row give
    // two signals.
    qCInfo(lcLiveConfigAdaptor, "emit callStreamWindowRequested()");
    emit callStreamWindowRequested();
}

void HxLiveConfigAdaptor::quitStreamWindow()
{
    qCInfo(lcLiveConfigAdaptor, "emit quitStreamWindowRequested()");
    emit quitStreamWindowRequested();
}

void HxLiveConfigAdaptor::callCloudDiskWindow()
{
    qCInfo(lcLiveConfigAdaptor, "emit callCloudDiskWindowRequested()");
    emit callCloudDiskWindowRequested();
}

void HxLiveConfigAdaptor::quitCloudDiskWindow()
{
    qCInfo(lcLiveConfigAdaptor, "emit quitCloudDiskWindowRequested()");
    emit quitCloudDiskWindowRequested();
}

void HxLiveConfigAdaptor::callDetectWindow()
{
    Q_D(HxLiveConfigAdaptor);
    // Sent by the routes object, not by the adaptor: whoever opens or closes this route has to
    // connect to routeRequests().
    emit d->routes.callRouteRequested(QStringLiteral("/detectUi"));
}

void HxLiveConfigAdaptor::quitDetectWindow()
{
    Q_D(HxLiveConfigAdaptor);
    emit d->routes.quitRouteRequested(QStringLiteral("/detectUi"));
}

void HxLiveConfigAdaptor::liveCoreRestarted()
{
    Q_D(HxLiveConfigAdaptor);
    // The figures came from the core that has ended, so they go back to 0 whether or not a push is
    // on.
    setPushFps(0);
    setUpFlow(0);
    if (!d->activePush) {
        setPushing(false);
        return;
    }
    qCWarning(lcLiveConfigAdaptor, "the live core ended during the push; a new one takes it up");
    // Needed so that the new core's report counts as a change. With true still stored,
    // setPushing(true) would return early and leave the time-out running against a push that is
    // live.
    setPushing(false);
    // The new core gets the full 20 seconds to bring the push live again; otherwise it is
    // cancelled like a fresh one.
    d->pushTimeout->start();
    // Emitted directly and not through callVideoDataLost(): at this point activePush is true and
    // pushing false, which that slot would take as a push that failed to start, and it would
    // cancel it.
    emit videoDataLost();
}

void HxLiveConfigAdaptor::callAudioDataLost()
{
    Q_D(HxLiveConfigAdaptor);
    // Losing the audio ends only a push that has not gone live yet. One that is live goes on, and
    // listeners just get the signal below. When both happen, pushCanceled() comes before
    // audioDataLost().
    if (d->activePush && !d->pushing) {
        d->pushTimeout->stop();
        d->cancelPush();
    }
    emit audioDataLost();
}

void HxLiveConfigAdaptor::callVideoDataLost()
{
    Q_D(HxLiveConfigAdaptor);
    // The same rule as for audio: a push that is still starting is cancelled, a live one is left
    // running and only the loss is signalled.
    if (d->activePush && !d->pushing) {
        d->pushTimeout->stop();
        d->cancelPush();
    }
    emit videoDataLost();
}
