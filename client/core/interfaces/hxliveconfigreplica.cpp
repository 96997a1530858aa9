/*
 * Gives a process a local copy of the live configuration and a way to ask the source for changes.
 * Getters read the copy that Qt Remote Objects keeps, addressed by the positions in
 * HxLiveConfigInterface, and do not wait for the source. Setters and window calls look up a
 * meta-object number and send a request; they leave the copy alone, so a written value shows in
 * the getters once the source has reported it back. The constructor publishes the object through
 * instance() and ties it to a node, and initialize() supplies the values that getters return
 * before the source has sent its own.
 */
#include "hxliveconfigreplica.h"
#include "hxliveconfigreplica_p.h"

#include "hxremoteinterfaces_p.h"

#include <QLoggingCategory>

// Groups the conversion warnings below under one name, so a logging rule such as
// "Hx.LiveConfigReplica.warning=false" switches them without touching other output.
Q_LOGGING_CATEGORY(lcLiveConfigReplica, "Hx.LiveConfigReplica")

namespace {

// Points to the replica constructed last and does not own it. It is a plain pointer without a
// lock, so creating, destroying and looking up the replica belong on one thread.
HxLiveConfigReplica *s_instance = nullptr;

} // namespace

// ConstructWithNode picks the base constructor that leaves the link to the node to the derived
// class. The link is made in the body, where the object already counts as a HxLiveConfigReplica,
// so virtual calls made meanwhile reach this class's overrides.
HxLiveConfigReplica::HxLiveConfigReplica(QRemoteObjectNode *node, const QString &name)
    : QRemoteObjectReplica(ConstructWithNode)
    , d_ptr(new HxLiveConfigReplicaPrivate(this))
{
    // Set before the node is involved, so code that runs during initializeNode() already finds
    // this object through instance(). A second replica takes the place of the first.
    s_instance = this;
    // An empty name falls back to "HxLiveConfig", the same text as the adaptor's class-info type.
    // Another name reaches a source that was published under that name.
    initializeNode(node, name.isEmpty() ? QStringLiteral("HxLiveConfig") : name);
}

// Needs the complete private type, which the _p.h include provides, to delete what d_ptr holds.
HxLiveConfigReplica::~HxLiveConfigReplica()
{
    // With replicas A and then B constructed, the pointer names B. Destroying A must leave it
    // alone, and destroying B clears it, so instance() does not hand out a dead object.
    if (s_instance == this)
        s_instance = nullptr;
}

// Returns null before the first replica exists and after the current one is gone, so callers have
// to check. A non-null result does not mean that the source is connected.
HxLiveConfigReplica *HxLiveConfigReplica::instance()
{
    return s_instance;
}

// Called by Qt Remote Objects while the replica is being set up, not by users of the class.
void HxLiveConfigReplica::initialize()
{
    // The list is stored by position, and the getters read it with the constants of
    // HxLiveConfigInterface. Its order therefore has to agree with those constants, or a getter
    // would return the value of another property.
    setProperties(hxInitialValues(HxLiveConfigInterface::properties()));
}

// Pattern for the getters below: fetch the stored variant, log if its type cannot become the
// wanted one, then convert anyway. A failed conversion yields the type's default, here false, so
// callers cannot tell it from a real false except by the log.
bool HxLiveConfigReplica::isAudioDeviceEnabled() const
{
    // This constant counts from the interface's own first property. It is not interchangeable with
    // the indexOfProperty() numbers used for sending, which also count inherited properties.
    const QVariant value = propAsVariant(HxLiveConfigInterface::audioDeviceEnabled);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property isAudioDeviceEnabled to type bool");
    // An invalid variant is also handled here: it cannot be converted, so the warning is logged
    // and the result is false.
    return value.value<bool>();
}

// The warning gives the getter's name, isVideoDeviceEnabled, while the property is called
// videoDeviceEnabled; search the log for the former.
bool HxLiveConfigReplica::isVideoDeviceEnabled() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::videoDeviceEnabled);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property isVideoDeviceEnabled to type bool");
    return value.value<bool>();
}

// An unusable value comes back as an empty string, the same as a name that was never set.
QString HxLiveConfigReplica::audioDeviceName() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::audioDeviceName);
    if (!value.canConvert<QString>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property audioDeviceName to type QString");
    return value.value<QString>();
}

QString HxLiveConfigReplica::videoDeviceName() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::videoDeviceName);
    if (!value.canConvert<QString>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property videoDeviceName to type QString");
    return value.value<QString>();
}

// The warning says qreal, which is double on the usual builds; the conversion itself asks for
// double. The fallback is 0.0.
double HxLiveConfigReplica::videoMinimumRate() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::videoMinimumRate);
    if (!value.canConvert<double>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property videoMinimumRate to type qreal");
    return value.value<double>();
}

// The fallback is QSize(), -1 by -1, so isValid() is the test for a usable resolution.
QSize HxLiveConfigReplica::videoResolution() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::videoResolution);
    if (!value.canConvert<QSize>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property videoResolution to type QSize");
    return value.value<QSize>();
}

double HxLiveConfigReplica::videoMaximumRate() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::videoMaximumRate);
    if (!value.canConvert<double>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property videoMaximumRate to type qreal");
    return value.value<double>();
}

// A stored string would also pass the check and be turned into a QUrl. With no usable value the
// result is an empty URL, so test isEmpty() before opening it.
QUrl HxLiveConfigReplica::livePushUrl() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::livePushUrl);
    if (!value.canConvert<QUrl>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property livePushUrl to type QUrl");
    return value.value<QUrl>();
}

QUrl HxLiveConfigReplica::livePullUrl() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::livePullUrl);
    if (!value.canConvert<QUrl>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property livePullUrl to type QUrl");
    return value.value<QUrl>();
}

bool HxLiveConfigReplica::sitterMode() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::sitterMode);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property sitterMode to type bool");
    return value.value<bool>();
}

// Reflects what the source last reported. Right after setActivePush(true) it can still be false.
bool HxLiveConfigReplica::activePush() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::activePush);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property activePush to type bool");
    return value.value<bool>();
}

bool HxLiveConfigReplica::activePull() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::activePull);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property activePull to type bool");
    return value.value<bool>();
}

QString HxLiveConfigReplica::activePusher() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::activePusher);
    if (!value.canConvert<QString>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property activePusher to type QString");
    return value.value<QString>();
}

// The source starts this at 960x540, but a failed conversion gives -1 by -1, so a reader that
// sizes a buffer from it should check it first.
QSize HxLiveConfigReplica::pushResolution() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::pushResolution);
    if (!value.canConvert<QSize>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property pushResolution to type QSize");
    return value.value<QSize>();
}

QSize HxLiveConfigReplica::pullResolution() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::pullResolution);
    if (!value.canConvert<QSize>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property pullResolution to type QSize");
    return value.value<QSize>();
}

// Read this again after each activePushMemoryNameChanged, since a replaced block gets a new name.
// Empty means there is no push block to attach to.
QString HxLiveConfigReplica::activePushMemoryName() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::activePushMemoryName);
    if (!value.canConvert<QString>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property activePushMemoryName to type QString");
    return value.value<QString>();
}

// There is no setter for this name or for the push one: the blocks belong to the source, and
// replicas merely look them up.
QString HxLiveConfigReplica::activePullMemoryName() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::activePullMemoryName);
    if (!value.canConvert<QString>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property activePullMemoryName to type QString");
    return value.value<QString>();
}

// Tells whether the push has been reported live, in contrast to activePush(), which tells whether
// it is switched on.
bool HxLiveConfigReplica::pushing() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::pushing);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property pushing to type bool");
    return value.value<bool>();
}

bool HxLiveConfigReplica::pulling() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::pulling);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property pulling to type bool");
    return value.value<bool>();
}

// The check looks at the type, not the content. A stored string "25" gives 25, but "abc" passes as
// well and gives 0 without a warning.
int HxLiveConfigReplica::pushFps() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::pushFps);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property pushFps to type int");
    return value.value<int>();
}

int HxLiveConfigReplica::pullFps() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::pullFps);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property pullFps to type int");
    return value.value<int>();
}

int HxLiveConfigReplica::sampleVolume() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::sampleVolume);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property sampleVolume to type int");
    return value.value<int>();
}

// Falls back to false, so a channel whose value cannot be read counts as not muted.
bool HxLiveConfigReplica::mixerChannel1Mute() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::mixerChannel1Mute);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property mixerChannel1Mute to type bool");
    return value.value<bool>();
}

bool HxLiveConfigReplica::mixerChannel2Mute() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::mixerChannel2Mute);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property mixerChannel2Mute to type bool");
    return value.value<bool>();
}

bool HxLiveConfigReplica::mixerChannel3Mute() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::mixerChannel3Mute);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property mixerChannel3Mute to type bool");
    return value.value<bool>();
}

// Falls back to 0, which differs from the source's starting value of 100. A zero here can thus be
// a real setting or an unreadable one, and the log tells them apart when the type was wrong.
int HxLiveConfigReplica::mixerChannel1Volume() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::mixerChannel1Volume);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property mixerChannel1Volume to type int");
    return value.value<int>();
}

int HxLiveConfigReplica::mixerChannel2Volume() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::mixerChannel2Volume);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property mixerChannel2Volume to type int");
    return value.value<int>();
}

int HxLiveConfigReplica::mixerChannel3Volume() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::mixerChannel3Volume);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property mixerChannel3Volume to type int");
    return value.value<int>();
}

bool HxLiveConfigReplica::autoEnterWindow() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::autoEnterWindow);
    if (!value.canConvert<bool>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property autoEnterWindow to type bool");
    return value.value<bool>();
}

// The map is a copy. Changing an entry in it reaches neither the replica's store nor the source;
// send the whole map with setCallRequest().
QVariantMap HxLiveConfigReplica::callRequest() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::callRequest);
    if (!value.canConvert<QVariantMap>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property callRequest to type QVariantMap");
    return value.value<QVariantMap>();
}

// An empty map stands both for no response yet and for a value that could not be converted.
QVariantMap HxLiveConfigReplica::callResponse() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::callResponse);
    if (!value.canConvert<QVariantMap>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property callResponse to type QVariantMap");
    return value.value<QVariantMap>();
}

QString HxLiveConfigReplica::speakerDeviceName() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::speakerDeviceName);
    if (!value.canConvert<QString>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property speakerDeviceName to type QString");
    return value.value<QString>();
}

int HxLiveConfigReplica::downFlow() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::downFlow);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property downFlow to type int");
    return value.value<int>();
}

// Last of the getters; adding a property means a new getter here, a matching position constant and
// a starting value at that same position.
int HxLiveConfigReplica::upFlow() const
{
    const QVariant value = propAsVariant(HxLiveConfigInterface::upFlow);
    if (!value.canConvert<int>())
        qCWarning(lcLiveConfigReplica, "cannot convert the property upFlow to type int");
    return value.value<int>();
}

// Pattern for the setters below: the value is sent to the source and not stored here. After
// setPushFps(25), for example, pushFps() keeps returning the former number until the source's
// change arrives.
void HxLiveConfigReplica::setAudioDeviceEnabled(bool audioDeviceEnabled)
{
    // Looked up on the first call and kept, as the number cannot change while the program runs. It
    // counts inherited properties too: QObject's objectName already takes 0. The text must match
    // the Q_PROPERTY name exactly, because a misspelt one compiles and gives -1.
    static const int index = staticMetaObject.indexOfProperty("audioDeviceEnabled");
    // The braces build an argument list with one entry, which is what a property write takes.
    // fromValue() keeps the C++ type, so the source receives a bool and not a converted form.
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(audioDeviceEnabled)});
}

void HxLiveConfigReplica::setVideoDeviceEnabled(bool videoDeviceEnabled)
{
    static const int index = staticMetaObject.indexOfProperty("videoDeviceEnabled");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(videoDeviceEnabled)});
}

void HxLiveConfigReplica::setAudioDeviceName(const QString &audioDeviceName)
{
    static const int index = staticMetaObject.indexOfProperty("audioDeviceName");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(audioDeviceName)});
}

void HxLiveConfigReplica::setVideoDeviceName(const QString &videoDeviceName)
{
    static const int index = staticMetaObject.indexOfProperty("videoDeviceName");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(videoDeviceName)});
}

void HxLiveConfigReplica::setVideoMinimumRate(double videoMinimumRate)
{
    static const int index = staticMetaObject.indexOfProperty("videoMinimumRate");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(videoMinimumRate)});
}

// An invalid size is sent as it is; no range check happens on this side.
void HxLiveConfigReplica::setVideoResolution(const QSize &videoResolution)
{
    static const int index = staticMetaObject.indexOfProperty("videoResolution");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(videoResolution)});
}

void HxLiveConfigReplica::setVideoMaximumRate(double videoMaximumRate)
{
    static const int index = staticMetaObject.indexOfProperty("videoMaximumRate");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(videoMaximumRate)});
}

void HxLiveConfigReplica::setLivePushUrl(const QUrl &livePushUrl)
{
    static const int index = staticMetaObject.indexOfProperty("livePushUrl");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(livePushUrl)});
}

void HxLiveConfigReplica::setLivePullUrl(const QUrl &livePullUrl)
{
    static const int index = staticMetaObject.indexOfProperty("livePullUrl");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(livePullUrl)});
}

void HxLiveConfigReplica::setSitterMode(bool sitterMode)
{
    static const int index = staticMetaObject.indexOfProperty("sitterMode");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(sitterMode)});
}

// Returning from this call says nothing about success. The outcome arrives later through the
// change signals or pushCanceled.
void HxLiveConfigReplica::setActivePush(bool activePush)
{
    static const int index = staticMetaObject.indexOfProperty("activePush");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(activePush)});
}

void HxLiveConfigReplica::setActivePull(bool activePull)
{
    static const int index = staticMetaObject.indexOfProperty("activePull");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(activePull)});
}

void HxLiveConfigReplica::setActivePusher(const QString &activePusher)
{
    static const int index = staticMetaObject.indexOfProperty("activePusher");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(activePusher)});
}

// The frame block depends on this size, so be ready for a new memory name after the source has
// taken the change.
void HxLiveConfigReplica::setPushResolution(const QSize &pushResolution)
{
    static const int index = staticMetaObject.indexOfProperty("pushResolution");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(pushResolution)});
}

void HxLiveConfigReplica::setPullResolution(const QSize &pullResolution)
{
    static const int index = staticMetaObject.indexOfProperty("pullResolution");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(pullResolution)});
}

// Reports whether the push is live. The source cancels a push for which this report does not come
// in time, so the sending process must not hold it back.
void HxLiveConfigReplica::setPushing(bool pushing)
{
    static const int index = staticMetaObject.indexOfProperty("pushing");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(pushing)});
}

void HxLiveConfigReplica::setPulling(bool pulling)
{
    static const int index = staticMetaObject.indexOfProperty("pulling");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(pulling)});
}

void HxLiveConfigReplica::setPushFps(int pushFps)
{
    static const int index = staticMetaObject.indexOfProperty("pushFps");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(pushFps)});
}

void HxLiveConfigReplica::setPullFps(int pullFps)
{
    static const int index = staticMetaObject.indexOfProperty("pullFps");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(pullFps)});
}

void HxLiveConfigReplica::setSampleVolume(int sampleVolume)
{
    static const int index = staticMetaObject.indexOfProperty("sampleVolume");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(sampleVolume)});
}

void HxLiveConfigReplica::setMixerChannel1Mute(bool mixerChannel1Mute)
{
    static const int index = staticMetaObject.indexOfProperty("mixerChannel1Mute");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mixerChannel1Mute)});
}

void HxLiveConfigReplica::setMixerChannel2Mute(bool mixerChannel2Mute)
{
    static const int index = staticMetaObject.indexOfProperty("mixerChannel2Mute");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mixerChannel2Mute)});
}

void HxLiveConfigReplica::setMixerChannel3Mute(bool mixerChannel3Mute)
{
    static const int index = staticMetaObject.indexOfProperty("mixerChannel3Mute");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mixerChannel3Mute)});
}

// Sent without clamping, so a value outside the expected range reaches the source unchanged.
void HxLiveConfigReplica::setMixerChannel1Volume(int mixerChannel1Volume)
{
    static const int index = staticMetaObject.indexOfProperty("mixerChannel1Volume");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mixerChannel1Volume)});
}

void HxLiveConfigReplica::setMixerChannel2Volume(int mixerChannel2Volume)
{
    static const int index = staticMetaObject.indexOfProperty("mixerChannel2Volume");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mixerChannel2Volume)});
}

void HxLiveConfigReplica::setMixerChannel3Volume(int mixerChannel3Volume)
{
    static const int index = staticMetaObject.indexOfProperty("mixerChannel3Volume");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mixerChannel3Volume)});
}

void HxLiveConfigReplica::setAutoEnterWindow(bool autoEnterWindow)
{
    static const int index = staticMetaObject.indexOfProperty("autoEnterWindow");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(autoEnterWindow)});
}

// Replaces the whole map. To change one key, start from callRequest(), edit the copy and send
// that; sending a map with just the new key would drop the others.
void HxLiveConfigReplica::setCallRequest(const QVariantMap &callRequest)
{
    static const int index = staticMetaObject.indexOfProperty("callRequest");
    // The map travels as a single argument: the list has one entry however many keys the map
    // holds.
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(callRequest)});
}

void HxLiveConfigReplica::setCallResponse(const QVariantMap &callResponse)
{
    static const int index = staticMetaObject.indexOfProperty("callResponse");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(callResponse)});
}

void HxLiveConfigReplica::setSpeakerDeviceName(const QString &speakerDeviceName)
{
    static const int index = staticMetaObject.indexOfProperty("speakerDeviceName");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(speakerDeviceName)});
}

void HxLiveConfigReplica::setDownFlow(int downFlow)
{
    static const int index = staticMetaObject.indexOfProperty("downFlow");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(downFlow)});
}

void HxLiveConfigReplica::setUpFlow(int upFlow)
{
    static const int index = staticMetaObject.indexOfProperty("upFlow");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(upFlow)});
}

// Pattern for the calls below: the request is sent without waiting, and no result comes back. The
// window is therefore not necessarily open when this returns.
void HxLiveConfigReplica::callStreamWindow()
{
    // indexOfSlot() needs the normalised signature with its parentheses; "callStreamWindow" alone
    // would give -1. A parameter added to the slot has to be added to this text too.
    static const int index = staticMetaObject.indexOfSlot("callStreamWindow()");
    // InvokeMetaMethod makes the number count as a method, not a property. The two are numbered
    // separately, so mixing up the call kind would address something unrelated.
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxLiveConfigReplica::quitStreamWindow()
{
    static const int index = staticMetaObject.indexOfSlot("quitStreamWindow()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxLiveConfigReplica::callCloudDiskWindow()
{
    static const int index = staticMetaObject.indexOfSlot("callCloudDiskWindow()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxLiveConfigReplica::quitCloudDiskWindow()
{
    static const int index = staticMetaObject.indexOfSlot("quitCloudDiskWindow()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

// On the source side this does not end as an ordinary window request: it goes to the object
// returned by routeRequests(), which asks for a route to be started.
void HxLiveConfigReplica::callDetectWindow()
{
    static const int index = staticMetaObject.indexOfSlot("callDetectWindow()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

// Counterpart of callDetectWindow(), taking the same way through routeRequests() to end the route.
void HxLiveConfigReplica::quitDetectWindow()
{
    static const int index = staticMetaObject.indexOfSlot("quitDetectWindow()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

// Reports an event, not a state: nothing is stored that a getter could return, and a second call
// is a second request.
void HxLiveConfigReplica::callAudioDataLost()
{
    static const int index = staticMetaObject.indexOfSlot("callAudioDataLost()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

// Separate from the audio report, so a process that loses both has to make both calls.
void HxLiveConfigReplica::callVideoDataLost()
{
    static const int index = staticMetaObject.indexOfSlot("callVideoDataLost()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}
