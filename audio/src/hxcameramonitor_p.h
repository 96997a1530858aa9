#pragma once

#include <QObject>

// Tells the camera when a video-capture device arrives or leaves and when
// the system's default camera changes, from the platform's device monitor.
class HxCameraMonitor : public QObject
{
    Q_OBJECT
public:
    HxCameraMonitor();
    bool isWatching() const;

Q_SIGNALS:
    void sig_cameraLost(QString deviceName, QString description);
    void sig_cameraAdd(QString deviceName, QString description);
    void sig_defaultCameraChanged(QString deviceName, QString description);

private:
    void checkCameraDevice(const QString &name, const QString &description, bool added);

    QString m_defaultCameraId;
};
