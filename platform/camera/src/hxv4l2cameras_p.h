/*
 * Declares the provider for real cameras and the session it opens. V4l2Provider lists devices and
 * reports hot-plug, and its open() creates a QtSession, which hands each call to a QCamera of its
 * own and passes that camera's signals on.
 */
#pragma once

#include "hxcameraprovider.h"

#include <QPointer>

// Forward declarations are enough for the pointers below and keep libudev.h out of this header.
struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace HxCam {

// Real cameras: Qt Multimedia's camera, and libudev for hot-plug.
class V4l2Provider : public Provider
{
    Q_OBJECT
public:
    explicit V4l2Provider(QObject *parent = nullptr);
    ~V4l2Provider() override;

    QList<Device> availableCameras() const override;
    Device defaultCamera() const override;
    Session *open(const QString &deviceName, QObject *parent) override;
    bool isWatching() const override { return m_monitor != nullptr; }

private:
    // Runs when the monitor's socket has data, so m_monitor is not null there.
    void readEvent();

    // Both udev pointers are references owned by the provider and released in its destructor.
    // Either may be null: without a monitor, cameras can still be listed and opened, but hot-plug
    // is not reported.
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    // A child of the provider, created only when the monitor is receiving.
    QSocketNotifier *m_notifier = nullptr;
};

// Adds no state or checks of its own, so the order of load, start, stop and unload follows
// QCamera's rules.
class QtSession : public Session
{
    Q_OBJECT
public:
    QtSession(const QString &deviceName, QObject *parent);

    QCamera::State state() const override { return m_camera->state(); }
    QCamera::Status status() const override { return m_camera->status(); }
    void load() override { m_camera->load(); }
    void start() override { m_camera->start(); }
    void stop() override { m_camera->stop(); }
    void unload() override { m_camera->unload(); }
    QList<QVideoFrame::PixelFormat>
    supportedViewfinderPixelFormats(const QCameraViewfinderSettings &settings) const override
    {
        return m_camera->supportedViewfinderPixelFormats(settings);
    }
    QList<QSize> supportedViewfinderResolutions(const QCameraViewfinderSettings &settings) const override
    {
        return m_camera->supportedViewfinderResolutions(settings);
    }
    QList<QCamera::FrameRateRange>
    supportedViewfinderFrameRateRanges(const QCameraViewfinderSettings &settings) const override
    {
        return m_camera->supportedViewfinderFrameRateRanges(settings);
    }
    void setViewfinderSettings(const QCameraViewfinderSettings &settings) override
    {
        m_camera->setViewfinderSettings(settings);
    }
    QCameraViewfinderSettings viewfinderSettings() const override { return m_camera->viewfinderSettings(); }
    void setViewfinder(QAbstractVideoSurface *surface) override { m_camera->setViewfinder(surface); }

private:
    // Created in the constructor as a child of the session, so it is there for every call and is
    // deleted with the session.
    QCamera *m_camera;
};

} // namespace HxCam
