/*
 * Turns the provider's device notifications into camera signals and tracks which camera is the
 * default. An arrival or removal is forwarded first, and then the default is queried again and
 * reported if its id has changed. The default read at construction is the baseline for that
 * comparison.
 */
#include "hxcameramonitor_p.h"

#include "hxcameraprovider.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCameraMonitor, "Hx.cameramonitor")

HxCameraMonitor::HxCameraMonitor()
    : m_defaultCameraId(HxCam::Provider::instance()->defaultCamera().deviceName)
{
    HxCam::Provider *provider = HxCam::Provider::instance();
    if (!provider->isWatching())
        qCWarning(lcCameraMonitor) << "no device notifications: the camera list is read once";
    connect(provider, &HxCam::Provider::deviceArrived, this,
            [this](const QString &path, const QString &name) {
                qCDebug(lcCameraMonitor) << "device insert" << path;
                checkCameraDevice(path, name, true);
            });
    connect(provider, &HxCam::Provider::deviceRemoved, this,
            [this](const QString &path, const QString &name) {
                qCDebug(lcCameraMonitor) << "device remove" << path;
                checkCameraDevice(path, name, false);
            });
}

bool HxCameraMonitor::isWatching() const
{
    return HxCam::Provider::instance()->isWatching();
}

void HxCameraMonitor::checkCameraDevice(const QString &name, const QString &description, bool added)
{
    if (added) {
        qCDebug(lcCameraMonitor) << "sig camera add";
        Q_EMIT sig_cameraAdd(name, description);
    } else {
        qCDebug(lcCameraMonitor) << "sig camera lost";
        Q_EMIT sig_cameraLost(name, description);
    }
    // Asked after the add or lost signal, so directly connected receivers have updated their lists
    // before they hear of a new default. When the last camera goes, a provider reporting an empty
    // default name leads to a change signal with an empty id.
    const HxCam::Device current = HxCam::Provider::instance()->defaultCamera();
    if (current.deviceName != m_defaultCameraId) {
        m_defaultCameraId = current.deviceName;
        qCDebug(lcCameraMonitor) << "sig default camera changed " << current.deviceName;
        Q_EMIT sig_defaultCameraChanged(current.deviceName, current.description);
    }
}
