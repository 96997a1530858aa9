#pragma once

#include "hxaudio.h"

namespace HxPulse {
class Watcher;
}

// Turns the platform's endpoint notifications into signals. They are emitted
// on the sound server's thread, so connections to objects of other threads
// are queued.
class HxMMNotificationClient : public QObject
{
    Q_OBJECT
public:
    explicit HxMMNotificationClient(QObject *parent = nullptr);
    ~HxMMNotificationClient() override;
    bool isRegistered() const;

Q_SIGNALS:
    void sig_deviceStateChanged(QString deviceId, QString state);
    void sig_defaultDeviceChanged(QString deviceId, HxAudio::Mode mode);
    void sig_deviceAdded(QString deviceId);
    void sig_deviceRemoved(QString deviceId);

private:
    HxPulse::Watcher *m_watcher;
};
