/*
 * Keeps microphones and speakers in two identical records and runs the same code on either,
 * choosing the matching signals by direction. Construction connects the notification client, lists
 * the endpoints and applies the selection policy. After that, client reports arrive in the slots,
 * which first drop pointers to the affected device, then update the list, rerun the policy and
 * announce the result. Tests use the same records: one device per direction can be under test, and
 * its level and state are relayed as factory signals.
 */
#include "hxaudiodevicefactory.h"

#include "hxaudioconfig.h"
#include "hxaudiodeviceinfofiltermode_p.h"
#include "hxendpoints_p.h"
#include "hxlistmodel.h"
#include "hxmmnotificationclient_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFactory, "Hx.audiodevicefactory")

namespace {

// A plain pointer and not a local static, so that the destructor can reset it.
HxAudioDeviceFactory *factoryInstance = nullptr;

// Relative comparison to about 12 digits. 0.5 and 0.5 + 1e-13 give 0.1 <= 0.5, so they are the
// same; 0 and 0.1 give 1e11 <= 0, so they differ. Against zero, only zero itself counts as equal.
bool sameVolume(double a, double b)
{
    return qAbs(a - b) * 1000000000000.0 <= qMin(qAbs(a), qAbs(b));
}

const QString active = QStringLiteral("active");

} // namespace

// One direction (microphones or speakers) of the factory.
struct HxAudioDirection
{
    // Must remain the first member: the private class initialises each record with just the mode
    // in braces.
    HxAudio::Mode mode;
    // Owned, without a parent, and deleted in the factory's destructor; the filter below is a
    // child of the factory instead.
    HxListModel<HxAudioDeviceInfo> *devices = nullptr;
    HxAudioDeviceInfoFilterMode *filter = nullptr;
    // Borrowed from the list, like running. Both must be cleared before their device leaves it,
    // which is the task of forget().
    HxAudioDeviceInfo *defaultDevice = nullptr;
    // Stays set after stopTest(), so a volume change still reaches the device; forget() clears it
    // on a state change or removal.
    HxAudioDeviceInfo *running = nullptr; // last started by start()
    // A friendly name, not an id. Where two active devices share it, the first row is taken.
    QString selected;
    // Set when the selection has gone and no default can replace it; cleared once a device is
    // selected in its place.
    bool lost = false;
    QTimer *refreshTimer = nullptr;
    // Outlives a single test: startTest() applies it to the device it starts.
    double volume = 1.0;

    // Finds a device in whatever state it is, so reports about unplugged devices can be matched
    // too; null when the id is unknown.
    HxAudioDeviceInfo *byId(const QString &id) const
    {
        for (int i = 0; i < devices->size(); ++i) {
            if (devices->at(i)->deviceId() == id)
                return devices->at(i);
        }
        return nullptr;
    }
    // Requires the active state as well, because the list also keeps devices that cannot be used
    // at the moment.
    HxAudioDeviceInfo *activeByName(const QString &name) const
    {
        for (int i = 0; i < devices->size(); ++i) {
            if (devices->at(i)->deviceName() == name && devices->at(i)->deviceState() == active)
                return devices->at(i);
        }
        return nullptr;
    }
    HxAudioDeviceInfo *activeById(const QString &id) const
    {
        HxAudioDeviceInfo *device = byId(id);
        return device && device->deviceState() == active ? device : nullptr;
    }
    bool anyActive() const
    {
        for (int i = 0; i < devices->size(); ++i) {
            if (devices->at(i)->deviceState() == active)
                return true;
        }
        return false;
    }
    // Compares pointers, not ids, and gives -1 for a device outside this list.
    int rowOf(HxAudioDeviceInfo *device) const
    {
        for (int i = 0; i < devices->size(); ++i) {
            if (devices->at(i) == device)
                return i;
        }
        return -1;
    }
};

class HxAudioDeviceFactoryPrivate
{
public:
    explicit HxAudioDeviceFactoryPrivate(HxAudioDeviceFactory *q)
        : q(q)
    {
    }

    // Every mode but InputMode leads to the speakers, so callers must sort out OtherMode first, as
    // the slots do.
    HxAudioDirection &direction(HxAudio::Mode mode) { return mode == HxAudio::InputMode ? input : output; }
    // Decides by address: pass one of the two member records by reference, since a copied record
    // would be taken for the output.
    bool isInput(const HxAudioDirection &d) const { return &d == &input; }

    void initData();
    void configSelected(HxAudioDirection &d);
    void setUsingName(HxAudioDirection &d, const QString &name, bool passive);
    void setDefault(HxAudioDirection &d, HxAudioDeviceInfo *device);
    void stateChanged(HxAudioDirection &d, const QString &deviceId, const QString &state);
    void removed(HxAudioDirection &d, HxAudioDeviceInfo *device);
    void startTest(HxAudioDirection &d, HxAudioDeviceInfo *device, const QString &wavFile);
    void stopTest(HxAudioDirection &d);
    void forget(const QString &deviceId);

    // lostRunning adds the signal for a device lost while in use. lostOrAdd switches on the
    // availability signal, and add then chooses between added and lost; without lostOrAdd, add has
    // no effect.
    void emitDeviceSignal(const HxAudioDirection &d, bool lostRunning, bool lostOrAdd, bool add,
                          HxAudioDeviceInfo *device);
    QString savedName(const HxAudioDirection &d) const
    {
        return isInput(d) ? HxAudioConfig::instance()->userSelectedInputDeviceName()
                          : HxAudioConfig::instance()->userSelectedOutputDeviceName();
    }

    HxAudioDeviceFactory *q;
    HxMMNotificationClient *notificationClient = nullptr;
    // Ensures that the clean-up at exit is connected once, however many microphone tests are
    // started.
    bool recordRemovalArmed = false;
    HxAudioDirection input {HxAudio::InputMode};
    HxAudioDirection output {HxAudio::OutputMode};
};

HxAudioDeviceFactory *HxAudioDeviceFactory::instance()
{
    // The pointer is assigned after the constructor has returned, so code that runs during
    // construction must not call instance(): it would start a second factory.
    if (!factoryInstance)
        factoryInstance = new HxAudioDeviceFactory;
    return factoryInstance;
}

HxAudioDeviceFactory::HxAudioDeviceFactory()
    : d_ptr(new HxAudioDeviceFactoryPrivate(this))
{
    Q_D(HxAudioDeviceFactory);
    // By-name lookup, as string-based queued connections do it, uses the spelling found in the
    // signature. That is why one enum is registered under more than one name.
    qRegisterMetaType<HxAudio::Mode>("HxAudio::Mode");
    qRegisterMetaType<HxAudio::Mode>("Mode");
    qRegisterMetaType<HX_AUDIO_FORMAT_H>("HxAudioFormat");
    qRegisterMetaType<HxAudio::State>("HxAudio::State");
    qRegisterMetaType<HxAudio::State>("HxAudioState");
    qRegisterMetaType<HxAudio::Error>("HxAudio::Error");
    qRegisterMetaType<HxAudio::DeviceState>("HxAudio::DeviceState");
    qRegisterMetaType<HxAudioDeviceInfo *>();

    d->notificationClient = new HxMMNotificationClient;
    // Connected before initData() lists the endpoints, so a change that the client reports during
    // the listing reaches the slots.
    connect(d->notificationClient, &HxMMNotificationClient::sig_deviceAdded, this,
            &HxAudioDeviceFactory::slot_deviceAdded);
    connect(d->notificationClient, &HxMMNotificationClient::sig_deviceRemoved, this,
            &HxAudioDeviceFactory::slot_deviceRemoved);
    connect(d->notificationClient, &HxMMNotificationClient::sig_deviceStateChanged, this,
            &HxAudioDeviceFactory::slot_deviceStateChanged);
    connect(d->notificationClient, &HxMMNotificationClient::sig_defaultDeviceChanged, this,
            &HxAudioDeviceFactory::slot_defaultDeviceChanged);

    // Both models have to exist before initData(), which appends to them.
    for (HxAudioDirection *dir : {&d->input, &d->output}) {
        dir->devices = new HxListModel<HxAudioDeviceInfo>;
        dir->filter = new HxAudioDeviceInfoFilterMode(this);
        dir->filter->setSourceModel(dir->devices);
    }
    QElapsedTimer timer;
    timer.start();
    d->initData();
    qCDebug(lcFactory) << "init data " << timer.elapsed();
}

HxAudioDeviceFactory::~HxAudioDeviceFactory()
{
    Q_D(HxAudioDeviceFactory);
    // Cuts the reports first, so that no slot runs on the half-dismantled lists below.
    d->notificationClient->disconnect(this);
    delete d->notificationClient;
    for (HxAudioDirection *dir : {&d->input, &d->output}) {
        // The timer was created without a parent, so it is deleted by hand.
        delete dir->refreshTimer;
        dir->refreshTimer = nullptr;
        dir->running = nullptr;
        dir->devices->clear();
    }
    // The lists are already empty here, so the default pointer is only tested and reset, not
    // followed. Listeners get empty strings, the sign for no default.
    if (d->input.defaultDevice) {
        d->input.defaultDevice = nullptr;
        Q_EMIT sig_defaultMicorphoneChanged(QString(), QString());
    }
    if (d->output.defaultDevice) {
        d->output.defaultDevice = nullptr;
        qCDebug(lcFactory) << "default output device changed to null";
        Q_EMIT sig_defaultSpeakerChanged(QString(), QString());
    }
    // The filters are still alive at this point; as children of the factory they go later, in the
    // QObject destructor.
    delete d->input.devices;
    delete d->output.devices;
    if (factoryInstance == this)
        factoryInstance = nullptr;
}

// Fills both lists before any selection is made, because the policy needs the devices and the
// default together. The factory's own signals sent from here have no outside listeners yet, so
// users read the initial values from the getters.
void HxAudioDeviceFactoryPrivate::initData()
{
    // One exchange with the server for both directions: four requests one
    // after the other made the construction wait four round trips.
    QList<HxEndpointInfo> listed[2];
    HxEndpointInfo defaults[2];
    // Index 0 holds the microphones and index 1 the speakers, in the lists and in the defaults
    // alike.
    enumerateAllEndpoints(listed[0], listed[1], &defaults[0], &defaults[1]);
    for (HxAudioDirection *dir : {&input, &output}) {
        const HxEndpointInfo &defaultInfo = defaults[dir == &input ? 0 : 1];
        for (const HxEndpointInfo &endpoint : listed[dir == &input ? 0 : 1]) {
            auto *device = new HxAudioDeviceInfo(endpoint.id, dir->mode);
            // An empty default id means that there is no default; without this test it would match
            // an endpoint whose id is empty too.
            if (!defaultInfo.id.isEmpty() && endpoint.id == defaultInfo.id)
                setDefault(*dir, device);
            dir->devices->append(device);
        }
        if (!dir->defaultDevice)
            qCDebug(lcFactory) << (isInput(*dir) ? "default input audio is null"
                                                 : "default output audio is null");
    }
    configSelected(input);
    configSelected(output);
}

// Single point where the selection changes. The new name is also saved when the policy made the
// choice, so a fallback replaces the earlier saved name. With "Headset" saved and unplugged while
// "Speakers" is the default, "Speakers" gets saved, and plugging the headset in again does not by
// itself move the selection back.
void HxAudioDeviceFactoryPrivate::setUsingName(HxAudioDirection &d, const QString &name, bool passive)
{
    if (d.selected == name)
        return;
    // Stored before saving and signalling, so listeners read the new name. An unchanged name has
    // already returned above and causes neither.
    d.selected = name;
    if (isInput(d)) {
        HxAudioConfig::instance()->setUserSelectedInputDeviceName(name);
        Q_EMIT q->selectedInputDeviceNameChanged(passive);
    } else {
        HxAudioConfig::instance()->setUserSelectedOutputDeviceName(name);
        Q_EMIT q->selectedOutputDeviceNameChanged(passive);
    }
}

// Compares pointers, so setting the same device again is silent. Null is announced as an empty
// name and id. The policy is not run here; callers that want it call configSelected() themselves.
void HxAudioDeviceFactoryPrivate::setDefault(HxAudioDirection &d, HxAudioDeviceInfo *device)
{
    if (d.defaultDevice == device)
        return;
    d.defaultDevice = device;
    const QString name = device ? device->deviceName() : QString();
    const QString id = device ? device->deviceId() : QString();
    if (isInput(d))
        Q_EMIT q->sig_defaultMicorphoneChanged(name, id);
    else
        Q_EMIT q->sig_defaultSpeakerChanged(name, id);
}

// The selection policy: the saved device when present, else the one in use
// when present, else the default; a lost selection waits for a default.
void HxAudioDeviceFactoryPrivate::configSelected(HxAudioDirection &d)
{
    // Read on each run because the configuration object can also be changed directly, which makes
    // the saved name differ from the selected one.
    const QString saved = savedName(d);
    bool refresh = true;
    if (saved.isEmpty()) {
        if (d.defaultDevice) {
            // Nothing was saved, so no earlier choice is being overridden and the change is
            // reported with passive = false.
            setUsingName(d, d.defaultDevice->deviceName(), false);
            d.lost = false;
        }
    } else if (d.activeByName(saved)) {
        // At start-up the selection is still empty, so a saved device that is active is adopted
        // here; later runs mostly find the names equal and change nothing.
        if (d.selected != saved) {
            setUsingName(d, saved, true);
            d.lost = false;
        }
    } else if (d.activeByName(d.selected)) {
        // the one in use stays
    } else if (d.lost) {
        // Reached when an earlier run set lost. Without a default the flag stays set and the next
        // run tries again.
        if (d.defaultDevice) {
            setUsingName(d, d.defaultDevice->deviceName(), true);
            d.lost = false;
        }
    } else if (d.defaultDevice) {
        setUsingName(d, d.defaultDevice->deviceName(), true);
    } else {
        // No saved, selected or default device is usable. If some device is active, the old name
        // stays and the refresh is skipped until a default is reported; if none is, the selection
        // becomes empty, which is saved too.
        d.lost = true;
        if (d.anyActive())
            refresh = false;
        else
            setUsingName(d, QString(), true);
    }
    if (refresh) {
        if (d.refreshTimer) {
            // Starting a running timer restarts it, so calls at 0, 40 and 80 ms end in one refresh
            // at 180 ms.
            d.refreshTimer->start();
        } else {
            d.refreshTimer = new QTimer;
            d.refreshTimer->setSingleShot(true);
            d.refreshTimer->setInterval(100);
            if (isInput(d))
                QObject::connect(d.refreshTimer, &QTimer::timeout, q,
                                 &HxAudioDeviceFactory::slotRefreshInput);
            else
                QObject::connect(d.refreshTimer, &QTimer::timeout, q,
                                 &HxAudioDeviceFactory::slotRefreshOutput);
        }
    }
    qCDebug(lcFactory) << (isInput(d) ? "input" : "output") << "lost" << d.lost << "using" << d.selected
                       << "saved" << savedName(d);
}

// Callers use two separate calls to put the policy run between the signals: first the loss of a
// running device, then configSelected(), then the availability signal. A listener to the latter
// therefore sees the new selection.
void HxAudioDeviceFactoryPrivate::emitDeviceSignal(const HxAudioDirection &d, bool lostRunning,
                                                   bool lostOrAdd, bool add, HxAudioDeviceInfo *device)
{
    const QString name = device->deviceName();
    const QString id = device->deviceId();
    if (lostRunning)
        isInput(d) ? Q_EMIT q->sig_recordingDeviceLost(name, id) : Q_EMIT q->sig_playingDeviceLost(name, id);
    if (!lostOrAdd)
        return;
    if (add)
        isInput(d) ? Q_EMIT q->sig_microphoneDeviceAdd(name, id) : Q_EMIT q->sig_speakerDeviceAdd(name, id);
    else
        isInput(d) ? Q_EMIT q->sig_microphoneDeviceLost(name, id) : Q_EMIT q->sig_speakerDeviceLost(name, id);
}

// Drops the default and running pointers to a device, in both directions because callers may know
// only the id. It does not stop the device; stateChanged() and removed() do that from the device's
// own running flag.
void HxAudioDeviceFactoryPrivate::forget(const QString &deviceId)
{
    for (HxAudioDirection *dir : {&input, &output}) {
        if (dir->defaultDevice && dir->defaultDevice->deviceId() == deviceId) {
            qCDebug(lcFactory) << "default device" << deviceId << "changed state";
            setDefault(*dir, nullptr);
        }
        if (dir->running && dir->running->deviceId() == deviceId)
            dir->running = nullptr;
    }
}

// Handles a state report for a listed device; an unknown id is ignored. A running device is
// stopped first, whatever the new state is. Then the state is stored, so that the policy judges
// the device by it.
void HxAudioDeviceFactoryPrivate::stateChanged(HxAudioDirection &d, const QString &deviceId,
                                               const QString &state)
{
    HxAudioDeviceInfo *device = d.byId(deviceId);
    if (!device)
        return;
    if (device->isRunning()) {
        device->stop();
        emitDeviceSignal(d, true, false, false, device);
    }
    const QString old = device->deviceState();
    device->setDeviceState(state);
    // The device came from byId() on this same list, so the row is valid. The signal makes views
    // and the filter look at the row again.
    const QModelIndex row = d.devices->index(d.rowOf(device), 0);
    Q_EMIT d.devices->dataChanged(row, row);
    // Only a move into or out of active affects the selection. From "unplugged" to "notpresent"
    // the row is updated and nothing more happens.
    if (old == active && state != active) {
        configSelected(d);
        emitDeviceSignal(d, false, true, false, device);
    } else if (old != active && state == active) {
        configSelected(d);
        emitDeviceSignal(d, false, true, true, device);
    }
}

// Stops a running device, reports that loss, reruns the policy and reports the removal. The caller
// must have called forget() first, so that the policy cannot fall back on this device as the
// default.
void HxAudioDeviceFactoryPrivate::removed(HxAudioDirection &d, HxAudioDeviceInfo *device)
{
    qCDebug(lcFactory) << (isInput(d) ? "remove input device " : "remove output device ")
                       << device->deviceName();
    const bool wasRunning = device->isRunning();
    if (wasRunning)
        device->stop();
    emitDeviceSignal(d, wasRunning, false, false, device);
    configSelected(d);
    emitDeviceSignal(d, false, true, false, device);
    // Last, because the signals above still read the name and id from the device.
    d.devices->remove(d.rowOf(device));
}

void HxAudioDeviceFactory::slot_deviceStateChanged(QString deviceId, QString state)
{
    Q_D(HxAudioDeviceFactory);
    HxEndpointInfo info;
    const bool known = endpointInfoById(deviceId, info);
    qCDebug(lcFactory) << "state of" << deviceId << "is" << state;
    // Done even if the endpoint lookup failed, and before stateChanged(), whose policy run must
    // not find this device as the default. A device that stays the default is set again by
    // slot_defaultDeviceChanged().
    d->forget(deviceId);
    if (known && (info.mode == HxAudio::InputMode || info.mode == HxAudio::OutputMode))
        d->stateChanged(d->direction(HxAudio::Mode(info.mode)), deviceId, state);
}

void HxAudioDeviceFactory::slot_defaultDeviceChanged(QString deviceId, HxAudio::Mode deviceMode)
{
    Q_D(HxAudioDeviceFactory);
    if (deviceMode != HxAudio::InputMode && deviceMode != HxAudio::OutputMode)
        return;
    HxAudioDirection &dir = d->direction(deviceMode);
    // A default has to be listed and active here. An id that is unknown or not yet active clears
    // the default, announces that with empty strings and leaves the selection alone.
    HxAudioDeviceInfo *device = dir.activeById(deviceId);
    if (!device) {
        dir.defaultDevice = nullptr;
        if (deviceMode == HxAudio::InputMode)
            Q_EMIT sig_defaultMicorphoneChanged(QString(), QString());
        else
            Q_EMIT sig_defaultSpeakerChanged(QString(), QString());
        qCDebug(lcFactory) << (deviceMode == HxAudio::InputMode
                                   ? "slot_defaultDeviceChanged input not find "
                                   : "slot_defaultDeviceChanged output not find ")
                           << deviceId;
        return;
    }
    if (device == dir.defaultDevice)
        return;
    // The selection runs first, then the change is announced: a listener
    // sees the selection that follows from the new default.
    dir.defaultDevice = device;
    d->configSelected(dir);
    if (deviceMode == HxAudio::InputMode)
        Q_EMIT sig_defaultMicorphoneChanged(device->deviceName(), device->deviceId());
    else
        Q_EMIT sig_defaultSpeakerChanged(device->deviceName(), device->deviceId());
}

void HxAudioDeviceFactory::slot_deviceAdded(QString deviceId)
{
    Q_D(HxAudioDeviceFactory);
    HxEndpointInfo info;
    if (!endpointInfoById(deviceId, info))
        return;
    if (info.mode != HxAudio::InputMode && info.mode != HxAudio::OutputMode)
        return;
    HxAudioDirection &dir = d->direction(HxAudio::Mode(info.mode));
    // A repeated arrival report for a listed device must not create a second row.
    if (dir.byId(deviceId))
        return;
    auto *device = new HxAudioDeviceInfo(deviceId, HxAudio::Mode(info.mode));
    // Not yet usable: the state report that follows every arrival announces
    // it, re-selects and probes it again.
    device->setDeviceState(QStringLiteral("notpresent"));
    // From here a report of "active" takes the not-active to active path in stateChanged(), which
    // sends the added signal.
    dir.devices->append(device);
}

void HxAudioDeviceFactory::slot_deviceRemoved(QString deviceId)
{
    Q_D(HxAudioDeviceFactory);
    // Must come before removed(), which takes the device out of the list; otherwise the default
    // and running pointers would still refer to it.
    d->forget(deviceId);
    if (HxAudioDeviceInfo *device = d->input.byId(deviceId))
        d->removed(d->input, device);
    else if (HxAudioDeviceInfo *device = d->output.byId(deviceId))
        d->removed(d->output, device);
    else
        qCDebug(lcFactory) << "slot_deviceRemoved not find " << deviceId;
}

// Replaces the test of this direction; the other direction is untouched, so a microphone and a
// speaker test can run side by side.
void HxAudioDeviceFactoryPrivate::startTest(HxAudioDirection &d, HxAudioDeviceInfo *device,
                                            const QString &wavFile)
{
    const bool in = isInput(d);
    if (d.running) {
        // Disconnecting before the stop keeps the old test's final state from being relayed as if
        // it belonged to the new one. It also prevents doubled signals when the same device is
        // started again.
        QObject::disconnect(d.running, &HxAudioDeviceInfo::sig_dbChanged, q,
                            in ? &HxAudioDeviceFactory::sig_inputdbChanged
                               : &HxAudioDeviceFactory::sig_outputdbChanged);
        QObject::disconnect(d.running, &HxAudioDeviceInfo::sig_stateChanged, q,
                            in ? &HxAudioDeviceFactory::slot_inputStateChanged
                               : &HxAudioDeviceFactory::slot_outputStateChanged);
        if (d.running->isRunning())
            d.running->stop();
    }
    d.running = device;
    device->start(wavFile);
    // A muted microphone would record silence and show no level. Speakers keep their mute setting.
    if (in)
        device->setIsMute(false);
    device->setVolume(d.volume);
    // Connected last, so what the device emits while it is being started and set up is not
    // relayed.
    QObject::connect(device, &HxAudioDeviceInfo::sig_dbChanged, q,
                     in ? &HxAudioDeviceFactory::sig_inputdbChanged
                        : &HxAudioDeviceFactory::sig_outputdbChanged);
    QObject::connect(device, &HxAudioDeviceInfo::sig_stateChanged, q,
                     in ? &HxAudioDeviceFactory::slot_inputStateChanged
                        : &HxAudioDeviceFactory::slot_outputStateChanged);
}

// Needs d.running to be non-null, which the callers check. The pointer is kept afterwards.
void HxAudioDeviceFactoryPrivate::stopTest(HxAudioDirection &d)
{
    if (d.running->isRunning())
        d.running->stop();
    // Only the level feed is cut. The state connection lasts until the next startTest(), so a stop
    // that is reported late still reaches listeners.
    QObject::disconnect(d.running, &HxAudioDeviceInfo::sig_dbChanged, q,
                        isInput(d) ? &HxAudioDeviceFactory::sig_inputdbChanged
                                   : &HxAudioDeviceFactory::sig_outputdbChanged);
}

void HxAudioDeviceFactory::start(QString deviceName, QString wavFile)
{
    Q_D(HxAudioDeviceFactory);
    qCDebug(lcFactory) << "start" << deviceName;
    // Microphones are searched first, so a name active in both directions starts the microphone.
    if (HxAudioDeviceInfo *device = d->input.activeByName(deviceName)) {
        // The microphone check's recording is scratch of this process: it
        // goes with the process's event loop, not left for the next user of
        // the runtime folder.
        if (!d->recordRemovalArmed && wavFile == testRecordWaveFile() && QCoreApplication::instance()) {
            d->recordRemovalArmed = true;
            // With this as context the connection ends with the factory. The recording test is
            // stopped before the file is removed, so it is not still being written at that moment.
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
                Q_D(HxAudioDeviceFactory);
                if (d->input.running)
                    d->stopTest(d->input);
                QFile::remove(testRecordWaveFile());
                d->recordRemovalArmed = false;
            });
        }
        d->startTest(d->input, device, wavFile);
    } else if (HxAudioDeviceInfo *device = d->output.activeByName(deviceName))
        d->startTest(d->output, device, wavFile);
}

void HxAudioDeviceFactory::stop(QString deviceName)
{
    Q_D(HxAudioDeviceFactory);
    qCDebug(lcFactory) << "stop" << deviceName;
    // Compares with the device last started in each direction; other names are ignored. Speakers
    // come first, so when both directions hold the same name one call stops the speaker only.
    if (d->output.running && d->output.running->deviceName() == deviceName)
        d->stopTest(d->output);
    else if (d->input.running && d->input.running->deviceName() == deviceName)
        d->stopTest(d->input);
}

QAbstractItemModel *HxAudioDeviceFactory::availableInputAudioDevices() const
{
    return d_func()->input.filter;
}

QAbstractItemModel *HxAudioDeviceFactory::availableOutputAudioDevices() const
{
    return d_func()->output.filter;
}

QAbstractListModel *HxAudioDeviceFactory::inputAudioDevices() const
{
    // The full list, including devices that are unplugged or disabled.
    return d_func()->input.devices;
}

QAbstractListModel *HxAudioDeviceFactory::outputAudioDevices() const
{
    return d_func()->output.devices;
}

double HxAudioDeviceFactory::inputVolume() const
{
    return d_func()->input.volume;
}

void HxAudioDeviceFactory::setInputVolume(double volume)
{
    Q_D(HxAudioDeviceFactory);
    if (sameVolume(d->input.volume, volume))
        return;
    // Kept even when nothing is running: 0.4 set now is applied by the next startTest().
    d->input.volume = volume;
    if (d->input.running)
        d->input.running->setVolume(volume);
    Q_EMIT inputVolumeChanged();
}

double HxAudioDeviceFactory::outputVolume() const
{
    return d_func()->output.volume;
}

void HxAudioDeviceFactory::setOutputVolume(double volume)
{
    Q_D(HxAudioDeviceFactory);
    // Decided before the old value is overwritten. Unlike the input setter, this one passes the
    // volume to the device even if it is unchanged; only the signal depends on a real change.
    const bool changed = !sameVolume(d->output.volume, volume);
    d->output.volume = volume;
    if (d->output.running)
        d->output.running->setVolume(volume);
    if (changed)
        Q_EMIT outputVolumeChanged();
}

QString HxAudioDeviceFactory::selectedInputDeviceName() const
{
    return d_func()->input.selected;
}

void HxAudioDeviceFactory::setSelectedInputDeviceName(const QString &name)
{
    // The name is not checked against the list. One that matches no active device is replaced at
    // the next policy run if a default exists.
    d_func()->setUsingName(d_func()->input, name, false);
}

QString HxAudioDeviceFactory::selectedOutputDeviceName() const
{
    return d_func()->output.selected;
}

void HxAudioDeviceFactory::setSelectedOutputDeviceName(const QString &name)
{
    d_func()->setUsingName(d_func()->output, name, false);
}

QString HxAudioDeviceFactory::testPalyWaveFile()
{
    // Needs the application object to exist. A program in /opt/app gives
    // /opt/app/speakerMusic/0.wav; the slash test avoids a doubled one when the program sits in
    // the root folder.
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("speakerMusic/0.wav");
}

// start() compares its file argument with this exact string to decide on removal at exit, so
// callers should pass the returned path unchanged.
QString HxAudioDeviceFactory::testRecordWaveFile()
{
    // The user's runtime folder is private to the user (0700); a fixed name
    // in the shared temporary folder could be planted by anyone.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("hxrecordtest.wav");
}

HxAudioDeviceInfo *HxAudioDeviceFactory::defaultDevice(HxAudio::Mode mode) const
{
    if (mode == HxAudio::InputMode)
        return d_func()->input.defaultDevice;
    if (mode == HxAudio::OutputMode)
        return d_func()->output.defaultDevice;
    return nullptr;
}

void HxAudioDeviceFactory::configSelectedInputDeviceName()
{
    // Lets a caller rerun the policy by hand, for instance after changing the saved name directly
    // in the configuration.
    d_func()->configSelected(d_func()->input);
}

void HxAudioDeviceFactory::configSelectedOutputDeviceName()
{
    d_func()->configSelected(d_func()->output);
}

bool HxAudioDeviceFactory::isNotificationRegistered() const
{
    return d_func()->notificationClient->isRegistered();
}

HxAudioDeviceInfo *HxAudioDeviceFactory::defaultInputAudioDevice() const
{
    return d_func()->input.defaultDevice;
}

void HxAudioDeviceFactory::setDefaultInputAudioDevice(HxAudioDeviceInfo *pInfo)
{
    // The factory does not take ownership of the device passed in. Null clears the default.
    d_func()->setDefault(d_func()->input, pInfo);
}

HxAudioDeviceInfo *HxAudioDeviceFactory::defaultOutputAudioDevice() const
{
    return d_func()->output.defaultDevice;
}

void HxAudioDeviceFactory::setDefaultOutputAudioDevice(HxAudioDeviceInfo *pInfo)
{
    d_func()->setDefault(d_func()->output, pInfo);
}

// A device's own state signal does not tell its direction; relaying it through one slot per
// direction adds that.
void HxAudioDeviceFactory::slot_inputStateChanged(HxAudio::State state)
{
    Q_EMIT sig_inputStateChanged(state);
}

void HxAudioDeviceFactory::slot_outputStateChanged(HxAudio::State state)
{
    Q_EMIT sig_outputStateChanged(state);
}

// Runs when the refresh timer expires, after the device changes have settled, so a list rebuilt on
// this signal is built once per burst.
void HxAudioDeviceFactory::slotRefreshInput()
{
    qCDebug(lcFactory) << "refresh input check list";
    Q_EMIT sig_refreshInputCheckList();
}

void HxAudioDeviceFactory::slotRefreshOutput()
{
    Q_EMIT sig_refreshOutputCheckList();
}
