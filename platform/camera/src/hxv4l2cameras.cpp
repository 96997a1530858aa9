/*
 * Finds and opens real cameras through Qt Multimedia and learns of hot-plug from libudev. The two
 * sources are separate: lists and lookups ask QCameraInfo afresh on each call, while a socket
 * notifier on the udev monitor drives readEvent(), which turns udev events into arrival and
 * removal signals. Signals therefore need a running event loop on the provider's thread.
 */
#include "hxv4l2cameras_p.h"

#include <QCameraInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <libudev.h>

Q_LOGGING_CATEGORY(lcV4l2, "Hx.v4l2cameras")

namespace HxCam {

namespace {

// Turns a missing property, which libudev reports as null, into an empty string.
QString property(udev_device *device, const char *name)
{
    const char *value = udev_device_get_property_value(device, name);
    return value ? QString::fromUtf8(value) : QString();
}

// A capture node, not the metadata node that many cameras have next to it.
bool isCaptureNode(udev_device *device)
{
    // The colons on both sides make this match the whole word and not part of a longer one.
    return property(device, "ID_V4L_CAPABILITIES").contains(QLatin1String(":capture:"));
}

QString friendlyName(udev_device *device)
{
    // Prefers the property that comes with the event, then the name attribute in sysfs; with
    // neither, the result is empty.
    QString name = property(device, "ID_V4L_PRODUCT");
    if (name.isEmpty()) {
        const char *attr = udev_device_get_sysattr_value(device, "name");
        name = attr ? QString::fromUtf8(attr) : QString();
    }
    return name;
}

} // namespace

V4l2Provider::V4l2Provider(QObject *parent)
    : Provider(parent)
    , m_udev(udev_new())
{
    // The "udev" source delivers events after the udev rules have run, so the ID_V4L properties
    // read above are already set.
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filter is added before receiving starts, so events of other subsystems do not get
    // queued. A null monitor stops the chain at its first test.
    if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "video4linux", nullptr) >= 0
        && udev_monitor_enable_receiving(m_monitor) >= 0) {
        m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &V4l2Provider::readEvent);
    } else {
        qCWarning(lcV4l2) << "no device monitor: cameras are read once";
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        // Null is what isWatching() tests and what keeps the destructor from releasing the monitor
        // again.
        m_monitor = nullptr;
    }
}

V4l2Provider::~V4l2Provider()
{
    // The monitor goes before the udev context it was made from.
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void V4l2Provider::readEvent()
{
    // Takes one event per activation; the notifier fires again while more are waiting.
    udev_device *device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    const QString action = QString::fromLatin1(udev_device_get_action(device));
    const char *node = udev_device_get_devnode(device);
    if (node && isCaptureNode(device)) {
        const QString path = QString::fromUtf8(node);
        // Other actions, such as "change", send no signal.
        if (action == QLatin1String("add"))
            Q_EMIT deviceArrived(path, friendlyName(device));
        else if (action == QLatin1String("remove"))
            Q_EMIT deviceRemoved(path, friendlyName(device));
    }
    // The received device is a reference owned here, so it is released whether or not a signal was
    // sent.
    udev_device_unref(device);
}

QList<Device> V4l2Provider::availableCameras() const
{
    QList<Device> devices;
    for (const QCameraInfo &info : QCameraInfo::availableCameras())
        devices << Device {info.deviceName(), info.description()};
    return devices;
}

Device V4l2Provider::defaultCamera() const
{
    const QCameraInfo info = QCameraInfo::defaultCamera();
    return info.isNull() ? Device() : Device {info.deviceName(), info.description()};
}

Session *V4l2Provider::open(const QString &deviceName, QObject *parent)
{
    // Looks the name up first, so an unknown device gives null instead of a session without a
    // camera.
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.deviceName() == deviceName)
            return new QtSession(deviceName, parent);
    }
    return nullptr;
}

QtSession::QtSession(const QString &deviceName, QObject *parent)
    : Session(parent)
    , m_camera(new QCamera(deviceName.toLocal8Bit(), this))
{
    connect(m_camera, &QCamera::stateChanged, this, &Session::stateChanged);
    connect(m_camera, &QCamera::statusChanged, this, &Session::statusChanged);
    // QCamera has both a getter and a signal called error; the argument type selects the signal.
    connect(m_camera, QOverload<QCamera::Error>::of(&QCamera::error), this, &Session::error);
}

} // namespace HxCam
