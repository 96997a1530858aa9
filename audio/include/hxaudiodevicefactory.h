/*
 * Offers the process's audio devices to QML and C++ as list models, default devices, selected
 * names, volumes and a start/stop pair for device tests. Platform reports enter through the
 * slot_device* slots, which update the lists, rerun the selection policy and then announce the
 * change by signal. The working state sits in a private class, so this header does not change when
 * that state does.
 */
#pragma once

#include "hxaudiodeviceinfo.h"

#include <QAbstractListModel>
#include <QScopedPointer>

class HxAudioDeviceFactoryPrivate;

// The one owner of the microphones and speakers of the process: lists them,
// keeps the defaults and one selected device per direction (saved in
// "selectedDevices.ini"), follows hot-plug and runs the device tests. Lives
// on the thread that first calls instance().
class MIVONAUDIO_EXPORT HxAudioDeviceFactory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *availableInputAudioDevices READ availableInputAudioDevices CONSTANT)
    Q_PROPERTY(QAbstractItemModel *availableOutputAudioDevices READ availableOutputAudioDevices CONSTANT)
    Q_PROPERTY(QAbstractListModel *inputAudioDevices READ inputAudioDevices CONSTANT)
    Q_PROPERTY(QAbstractListModel *outputAudioDevices READ outputAudioDevices CONSTANT)
    Q_PROPERTY(HxAudioDeviceInfo *defaultInputAudioDevice READ defaultInputAudioDevice NOTIFY
                   defaultInputAudioDeviceChanged)
    Q_PROPERTY(HxAudioDeviceInfo *defaultOutputAudioDevice READ defaultOutputAudioDevice NOTIFY
                   defaultOutputAudioDeviceChanged)
    Q_PROPERTY(double inputVolume READ inputVolume WRITE setInputVolume NOTIFY inputVolumeChanged)
    Q_PROPERTY(double outputVolume READ outputVolume WRITE setOutputVolume NOTIFY outputVolumeChanged)
    Q_PROPERTY(QString selectedInputDeviceName READ selectedInputDeviceName WRITE setSelectedInputDeviceName
                   NOTIFY selectedInputDeviceNameChanged)
    Q_PROPERTY(QString selectedOutputDeviceName READ selectedOutputDeviceName WRITE
                   setSelectedOutputDeviceName NOTIFY selectedOutputDeviceNameChanged)
    Q_PROPERTY(QString testPalyWaveFile READ testPalyWaveFile CONSTANT)
    Q_PROPERTY(QString testRecordWaveFile READ testRecordWaveFile CONSTANT)

public:
    static HxAudioDeviceFactory *instance();
    ~HxAudioDeviceFactory() override;

    // The available* models are filtered views of the full lists that the next two getters return,
    // so a state change in a full list shows up in both. The factory keeps ownership of the
    // models.
    QAbstractItemModel *availableInputAudioDevices() const;
    QAbstractItemModel *availableOutputAudioDevices() const;
    QAbstractListModel *inputAudioDevices() const;
    QAbstractListModel *outputAudioDevices() const;
    double inputVolume() const;
    void setInputVolume(double volume);
    double outputVolume() const;
    void setOutputVolume(double volume);
    QString selectedInputDeviceName() const;
    // Counts as a deliberate choice: the name is saved and the change signal carries passive =
    // false.
    void setSelectedInputDeviceName(const QString &name);
    QString selectedOutputDeviceName() const;
    void setSelectedOutputDeviceName(const QString &name);
    // The shipped test sound beside the program, and the scratch recording
    // in the user's private runtime folder.
    static QString testPalyWaveFile();
    static QString testRecordWaveFile();

    // Null when the direction has no default, and for OtherMode.
    HxAudioDeviceInfo *defaultDevice(HxAudio::Mode mode) const;
    void configSelectedInputDeviceName();
    void configSelectedOutputDeviceName();
    bool isNotificationRegistered() const;

    // Takes the friendly name and looks for active devices, microphones before speakers. Nothing
    // happens when no active device has that name.
    Q_INVOKABLE void start(QString deviceName, QString wavFile);
    Q_INVOKABLE void stop(QString deviceName);

Q_SIGNALS:
    void defaultInputAudioDeviceChanged();
    void defaultOutputAudioDeviceChanged();
    // The first two signals report a device that was running when it went away; the *DeviceAdd and
    // *DeviceLost signals report availability whether or not it was in use. A microphone that
    // vanishes during a test therefore causes both kinds, the running one first.
    void sig_recordingDeviceLost(QString deviceName, QString deviceId);
    void sig_playingDeviceLost(QString deviceName, QString deviceId);
    void sig_microphoneDeviceAdd(QString deviceName, QString deviceId);
    void sig_speakerDeviceAdd(QString deviceName, QString deviceId);
    void sig_microphoneDeviceLost(QString deviceName, QString deviceId);
    void sig_speakerDeviceLost(QString deviceName, QString deviceId);
    void sig_defaultMicorphoneChanged(QString deviceName, QString deviceId);
    void sig_defaultSpeakerChanged(QString deviceName, QString deviceId);
    void sig_inputdbChanged(double db);
    void sig_outputdbChanged(double db);
    void sig_inputErrorChanged(HxAudio::Error error);
    void sig_inputStateChanged(HxAudio::State state);
    void sig_outputErrorChanged(HxAudio::Error error);
    void sig_outputStateChanged(HxAudio::State state);
    void inputVolumeChanged();
    void outputVolumeChanged();
    // passive is true when the policy moved the selection, for instance after an unplug, and false
    // for a setter call or when a default is taken with nothing saved.
    void selectedInputDeviceNameChanged(bool passive);
    void selectedOutputDeviceNameChanged(bool passive);
    // Sent from a short timer, so that a burst of device changes leads to one refresh.
    void sig_refreshInputCheckList();
    void sig_refreshOutputCheckList();

public Q_SLOTS:
    void slot_deviceStateChanged(QString deviceId, QString state);
    void slot_defaultDeviceChanged(QString deviceId, HxAudio::Mode deviceMode);
    void slot_deviceAdded(QString deviceId);
    void slot_deviceRemoved(QString deviceId);
    HxAudioDeviceInfo *defaultInputAudioDevice() const;
    // Stores and announces the default without rerunning the selection policy, unlike
    // slot_defaultDeviceChanged().
    void setDefaultInputAudioDevice(HxAudioDeviceInfo *pInfo);
    HxAudioDeviceInfo *defaultOutputAudioDevice() const;
    void setDefaultOutputAudioDevice(HxAudioDeviceInfo *pInfo);
    void slot_inputStateChanged(HxAudio::State state);
    void slot_outputStateChanged(HxAudio::State state);
    void slotRefreshInput();
    void slotRefreshOutput();

private:
    HxAudioDeviceFactory();
    friend class HxAudioDeviceFactoryPrivate;
    // QScopedPointer needs the complete type to delete it, so the destructor has to stay in the
    // source file.
    QScopedPointer<HxAudioDeviceFactoryPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxAudioDeviceFactory)
};
