/*
 * Carries one camera's id and description as two strings with change signals, so that QML can bind
 * to a list of them.
 */
#pragma once

#include "mivonaudio_export.h"

#include <QObject>

// One entry of the camera list: the system device name and the description.
class MIVONAUDIO_EXPORT HxCameraDeviceInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)

public:
    HxCameraDeviceInfo() = default;
    // Written by hand because QObject forbids copying; parent and connections stay with the
    // source. Declaring it also removes the implicit default constructor, hence the explicit one
    // above.
    HxCameraDeviceInfo(const HxCameraDeviceInfo &other);
    HxCameraDeviceInfo &operator=(const HxCameraDeviceInfo &other);

    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &id);
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name);

Q_SIGNALS:
    void deviceIdChanged();
    void deviceNameChanged();

private:
    QString m_deviceId;
    QString m_deviceName;
};
