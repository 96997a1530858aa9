/*
 * Holds the id and name of one camera and signals a change only when a value really differs.
 */
#include "hxcameradeviceinfo.h"

// The QObject base is constructed afresh, so parent and connections are not copied, just the two
// strings.
HxCameraDeviceInfo::HxCameraDeviceInfo(const HxCameraDeviceInfo &other)
    : QObject()
    , m_deviceId(other.m_deviceId)
    , m_deviceName(other.m_deviceName)
{
}

HxCameraDeviceInfo &HxCameraDeviceInfo::operator=(const HxCameraDeviceInfo &other)
{
    setDeviceId(other.m_deviceId);
    setDeviceName(other.m_deviceName);
    return *this;
}

void HxCameraDeviceInfo::setDeviceId(const QString &id)
{
    if (m_deviceId == id)
        return;
    m_deviceId = id;
    Q_EMIT deviceIdChanged();
}

void HxCameraDeviceInfo::setDeviceName(const QString &name)
{
    if (m_deviceName == name)
        return;
    m_deviceName = name;
    Q_EMIT deviceNameChanged();
}
