/*
 * Keeps the live settings and status values in memory and tells listeners when one of them
 * changes. Getters read from the private object; a setter compares the new value with the stored
 * one, returns if they are equal, and otherwise stores it and then emits the change signal.
 * Windows and data-loss events keep no state here: most are passed on as plain signals, while the
 * detect window goes straight to MvScheduler. The object constructed last is reachable through
 * instance(), which the core's route restart handler uses to report a restarted live core.
 */
#include "hxliveconfigadaptor.h"
#include "hxliveconfigadaptor_p.h"

#include <mvscheduler.h>

namespace {

// Does not own the object: the constructor sets it, the destructor clears it, and nothing here
// deletes through it.
HxLiveConfigAdaptor *s_instance = nullptr;

} // namespace

// The private object is created before the QObject base is constructed, so its constructor can
// keep the pointer it gets but must not use the object behind it yet.
HxLiveConfigAdaptor::HxLiveConfigAdaptor(QObject *parent)
    : HxLiveConfigAdaptor(*new HxLiveConfigAdaptorPrivate(this), parent)
{
}

// Keeps the address of dd, so a caller has to pass an object that outlives this call, not a local
// one.
HxLiveConfigAdaptor::HxLiveConfigAdaptor(HxLiveConfigAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    // A later object replaces an earlier one without a check. This runs after d_ptr is set, so
    // whoever gets the pointer from instance() finds the private state in place.
    s_instance = this;
}

HxLiveConfigAdaptor::~HxLiveConfigAdaptor()
{
    // If A and then B were constructed, destroying A leaves B registered; destroying B first gives
    // null, not A.
    if (s_instance == this)
        s_instance = nullptr;
}

// Null before the first construction and after the registered object is destroyed, so callers test
// it, as the restart handler does.
HxLiveConfigAdaptor *HxLiveConfigAdaptor::instance()
{
    return s_instance;
}

// Answers from the stored setting; no device is asked.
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

// Returns a copy, so editing it changes nothing here; a new address has to go through
// setLivePushUrl() to reach listeners.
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

// Stored apart from pushing(): setting one of the two flags leaves the other as it was.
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

// None of the setters below writes this name, so setActivePusher() does not bring it up to date.
QString HxLiveConfigAdaptor::activePushMemoryName() const
{
    Q_D(const HxLiveConfigAdaptor);
    return d->activePushMemoryName;
}

// Like the push name, this is read from the private object and left alone by the setters below.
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

// Returns the whole map by value; changing an entry in the copy neither alters the stored request
// nor emits a signal.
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

void HxLiveConfigAdaptor::setAudioDeviceEnabled(bool audioDeviceEnabled)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->audioDeviceEnabled == audioDeviceEnabled)
        return;
    // Stored before the signal, which carries no value: a directly connected slot that calls
    // isAudioDeviceEnabled() would otherwise still read the old setting.
    d->audioDeviceEnabled = audioDeviceEnabled;
    emit audioDeviceEnabledChanged();
}

void HxLiveConfigAdaptor::setVideoDeviceEnabled(bool videoDeviceEnabled)
{
    Q_D(HxLiveConfigAdaptor);
    // Also ends feedback: a slot that writes the same value back returns here instead of emitting
    // again.
    if (d->videoDeviceEnabled == videoDeviceEnabled)
        return;
    d->videoDeviceEnabled = videoDeviceEnabled;
    emit videoDeviceEnabledChanged();
}

void HxLiveConfigAdaptor::setAudioDeviceName(const QString &audioDeviceName)
{
    Q_D(HxLiveConfigAdaptor);
    // The comparison is case-sensitive, so a name that differs only in case counts as a change.
    if (d->audioDeviceName == audioDeviceName)
        return;
    d->audioDeviceName = audioDeviceName;
    emit audioDeviceNameChanged(audioDeviceName);
}

void HxLiveConfigAdaptor::setVideoDeviceName(const QString &videoDeviceName)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->videoDeviceName == videoDeviceName)
        return;
    d->videoDeviceName = videoDeviceName;
    emit videoDeviceNameChanged(videoDeviceName);
}

// The minimum is not compared with the maximum rate, so the two can be set in either order and the
// caller keeps them consistent.
void HxLiveConfigAdaptor::setVideoMinimumRate(double videoMinimumRate)
{
    Q_D(HxLiveConfigAdaptor);
    // Equality is relative, about one part in 10^12: 30.0 against 29.97 is a change, while a
    // rounding difference in the last digits of 30.0 is not.
    if (qFuzzyCompare(d->videoMinimumRate, videoMinimumRate))
        return;
    d->videoMinimumRate = videoMinimumRate;
    emit videoMinimumRateChanged();
}

void HxLiveConfigAdaptor::setVideoResolution(const QSize &videoResolution)
{
    Q_D(HxLiveConfigAdaptor);
    // Width and height both count, so turning 1920x1080 into 1080x1920 is a change.
    if (d->videoResolution == videoResolution)
        return;
    d->videoResolution = videoResolution;
    emit videoResolutionChanged();
}

void HxLiveConfigAdaptor::setVideoMaximumRate(double videoMaximumRate)
{
    Q_D(HxLiveConfigAdaptor);
    // When one side is 0.0 only an exact 0.0 matches, so going from 0.0 to even a tiny rate is
    // stored and announced.
    if (qFuzzyCompare(d->videoMaximumRate, videoMaximumRate))
        return;
    d->videoMaximumRate = videoMaximumRate;
    emit videoMaximumRateChanged();
}

void HxLiveConfigAdaptor::setLivePushUrl(const QUrl &livePushUrl)
{
    Q_D(HxLiveConfigAdaptor);
    // The whole URL is compared, query included, so the same stream with a different query is
    // announced as a new address.
    if (d->livePushUrl == livePushUrl)
        return;
    d->livePushUrl = livePushUrl;
    emit livePushUrlChanged(livePushUrl);
}

// An empty URL is stored and announced like any other, so listeners have to expect one.
void HxLiveConfigAdaptor::setLivePullUrl(const QUrl &livePullUrl)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->livePullUrl == livePullUrl)
        return;
    d->livePullUrl = livePullUrl;
    emit livePullUrlChanged(livePullUrl);
}

// Changes this flag alone; whatever else depends on the mode has to react to the signal.
void HxLiveConfigAdaptor::setSitterMode(bool sitterMode)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->sitterMode == sitterMode)
        return;
    d->sitterMode = sitterMode;
    emit sitterModeChanged(sitterMode);
}

void HxLiveConfigAdaptor::setActivePush(bool activePush)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->activePush == activePush)
        return;
    d->activePush = activePush;
    emit activePushChanged(activePush);
}

void HxLiveConfigAdaptor::setActivePull(bool activePull)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->activePull == activePull)
        return;
    d->activePull = activePull;
    emit activePullChanged(activePull);
}

// Leaves activePush and pushing untouched; a caller that switches pushers sets those itself.
void HxLiveConfigAdaptor::setActivePusher(const QString &activePusher)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->activePusher == activePusher)
        return;
    d->activePusher = activePusher;
    emit activePusherChanged(activePusher);
}

void HxLiveConfigAdaptor::setPushResolution(const QSize &pushResolution)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pushResolution == pushResolution)
        return;
    d->pushResolution = pushResolution;
    emit pushResolutionChanged(pushResolution);
}

void HxLiveConfigAdaptor::setPullResolution(const QSize &pullResolution)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pullResolution == pullResolution)
        return;
    d->pullResolution = pullResolution;
    emit pullResolutionChanged(pullResolution);
}

// Records the state and announces it; it does not start or stop a push itself.
void HxLiveConfigAdaptor::setPushing(bool pushing)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pushing == pushing)
        return;
    d->pushing = pushing;
    emit pushingChanged(pushing);
}

void HxLiveConfigAdaptor::setPulling(bool pulling)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pulling == pulling)
        return;
    d->pulling = pulling;
    emit pullingChanged(pulling);
}

void HxLiveConfigAdaptor::setPushFps(int pushFps)
{
    Q_D(HxLiveConfigAdaptor);
    // A steady rate is silent: reports of 30, 30 and 30 emit at most once, so a missing signal
    // does not mean that the reports have stopped.
    if (d->pushFps == pushFps)
        return;
    d->pushFps = pushFps;
    emit pushFpsChanged(pushFps);
}

void HxLiveConfigAdaptor::setPullFps(int pullFps)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->pullFps == pullFps)
        return;
    d->pullFps = pullFps;
    emit pullFpsChanged(pullFps);
}

void HxLiveConfigAdaptor::setSampleVolume(int sampleVolume)
{
    Q_D(HxLiveConfigAdaptor);
    // Starting from 0, the levels 40, 40, 41 give two signals, for the first 40 and for 41.
    if (d->sampleVolume == sampleVolume)
        return;
    d->sampleVolume = sampleVolume;
    emit sampleVolumeChanged(sampleVolume);
}

// Leaves the channel's volume alone, so the earlier level is still stored when the channel is
// unmuted.
void HxLiveConfigAdaptor::setMixerChannel1Mute(bool mixerChannel1Mute)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->mixerChannel1Mute == mixerChannel1Mute)
        return;
    d->mixerChannel1Mute = mixerChannel1Mute;
    emit mixerChannel1MuteChanged(mixerChannel1Mute);
}

void HxLiveConfigAdaptor::setMixerChannel2Mute(bool mixerChannel2Mute)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->mixerChannel2Mute == mixerChannel2Mute)
        return;
    d->mixerChannel2Mute = mixerChannel2Mute;
    emit mixerChannel2MuteChanged(mixerChannel2Mute);
}

void HxLiveConfigAdaptor::setMixerChannel3Mute(bool mixerChannel3Mute)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->mixerChannel3Mute == mixerChannel3Mute)
        return;
    d->mixerChannel3Mute = mixerChannel3Mute;
    emit mixerChannel3MuteChanged(mixerChannel3Mute);
}

// The level is stored as given, without clamping, and a muted channel stays muted when its volume
// changes.
void HxLiveConfigAdaptor::setMixerChannel1Volume(int mixerChannel1Volume)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->mixerChannel1Volume == mixerChannel1Volume)
        return;
    d->mixerChannel1Volume = mixerChannel1Volume;
    emit mixerChannel1VolumeChanged(mixerChannel1Volume);
}

void HxLiveConfigAdaptor::setMixerChannel2Volume(int mixerChannel2Volume)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->mixerChannel2Volume == mixerChannel2Volume)
        return;
    d->mixerChannel2Volume = mixerChannel2Volume;
    emit mixerChannel2VolumeChanged(mixerChannel2Volume);
}

void HxLiveConfigAdaptor::setMixerChannel3Volume(int mixerChannel3Volume)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->mixerChannel3Volume == mixerChannel3Volume)
        return;
    d->mixerChannel3Volume = mixerChannel3Volume;
    emit mixerChannel3VolumeChanged(mixerChannel3Volume);
}

void HxLiveConfigAdaptor::setAutoEnterWindow(bool autoEnterWindow)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->autoEnterWindow == autoEnterWindow)
        return;
    d->autoEnterWindow = autoEnterWindow;
    // Carries no value, so slots read it back through autoEnterWindow().
    emit autoEnterWindowChanged();
}

void HxLiveConfigAdaptor::setCallRequest(const QVariantMap &callRequest)
{
    Q_D(HxLiveConfigAdaptor);
    // Maps are compared by keys and values, so setting an identical request twice announces it
    // once; a repeat that must be noticed has to differ in some entry.
    if (d->callRequest == callRequest)
        return;
    d->callRequest = callRequest;
    emit callRequestChanged(callRequest);
}

// Not tied to the request: storing a response neither clears callRequest nor checks that one is
// pending.
void HxLiveConfigAdaptor::setCallResponse(const QVariantMap &callResponse)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->callResponse == callResponse)
        return;
    d->callResponse = callResponse;
    emit callResponseChanged(callResponse);
}

void HxLiveConfigAdaptor::setSpeakerDeviceName(const QString &speakerDeviceName)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->speakerDeviceName == speakerDeviceName)
        return;
    d->speakerDeviceName = speakerDeviceName;
    emit speakerDeviceNameChanged(speakerDeviceName);
}

// Takes the figure as given, with no summing or averaging; the caller supplies the finished value.
void HxLiveConfigAdaptor::setDownFlow(int downFlow)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->downFlow == downFlow)
        return;
    d->downFlow = downFlow;
    emit downFlowChanged(downFlow);
}

void HxLiveConfigAdaptor::setUpFlow(int upFlow)
{
    Q_D(HxLiveConfigAdaptor);
    if (d->upFlow == upFlow)
        return;
    d->upFlow = upFlow;
    emit upFlowChanged(upFlow);
}

// No state is kept, so each call emits, even when the window was already requested.
void HxLiveConfigAdaptor::callStreamWindow()
{
    emit callStreamWindowRequested();
}

void HxLiveConfigAdaptor::quitStreamWindow()
{
    emit quitStreamWindowRequested();
}

void HxLiveConfigAdaptor::callCloudDiskWindow()
{
    emit callCloudDiskWindowRequested();
}

void HxLiveConfigAdaptor::quitCloudDiskWindow()
{
    emit quitCloudDiskWindowRequested();
}

// Unlike the stream and cloud disk windows, this one needs no listener: the scheduler is called
// directly, with an empty argument list.
void HxLiveConfigAdaptor::callDetectWindow()
{
    MvScheduler::call(QStringLiteral("/detectUi"), QStringList());
}

void HxLiveConfigAdaptor::quitDetectWindow()
{
    // The route must be spelled as in callDetectWindow(), since the string is what names the
    // window to the scheduler.
    MvScheduler::quit(QStringLiteral("/detectUi"));
}

// A one-time event without a getter: a listener that connects later cannot find out that it
// happened.
void HxLiveConfigAdaptor::callAudioDataLost()
{
    emit audioDataLost();
}

// Separate from the audio event; losing both takes both calls, and repeated calls are not merged.
void HxLiveConfigAdaptor::callVideoDataLost()
{
    emit videoDataLost();
}
