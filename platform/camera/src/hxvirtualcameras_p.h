/*
 * Declares the provider of simulated cameras and the session that plays one. The provider answers
 * from its list of VirtualCamera entries, while a session works on a copy and keeps its own state,
 * settings and timer. Once unplugged() has set m_gone, a session offers no formats, sizes or rates
 * and cannot be started again.
 */
#pragma once

#include "hxcameraprovider.h"

#include <QAbstractVideoSurface>
#include <QPointer>
#include <QTimer>

namespace HxCam {

// In a camera taken in by plug() the three lists have at least one entry each; the first entry is
// what start() falls back to.
struct VirtualCamera
{
    Device device;
    QList<QVideoFrame::PixelFormat> formats;
    QList<QSize> sizes;
    QList<QCamera::FrameRateRange> rates;
};

class VirtualSession;

class VirtualProvider : public Provider
{
    Q_OBJECT
public:
    explicit VirtualProvider(QObject *parent = nullptr);

    QList<Device> availableCameras() const override;
    Device defaultCamera() const override;
    Session *open(const QString &deviceName, QObject *parent) override;
    bool isWatching() const override { return true; }

    bool plug(const QString &cameras);
    bool unplug(const QString &deviceName);
    bool setDefault(const QString &deviceName);

private:
    QList<VirtualCamera> m_cameras;
    // Empty means that the first camera in the list is the default.
    QString m_default;
    // Not owned: a pointer turns null when its session is deleted, so test it before use.
    QList<QPointer<VirtualSession>> m_sessions;
};

class VirtualSession : public Session
{
    Q_OBJECT
public:
    VirtualSession(const VirtualCamera &camera, QObject *parent);

    QString deviceName() const { return m_camera.device.deviceName; }
    void unplugged();

    QCamera::State state() const override { return m_state; }
    QCamera::Status status() const override { return m_status; }
    void load() override;
    void start() override;
    void stop() override;
    void unload() override;
    QList<QVideoFrame::PixelFormat>
    supportedViewfinderPixelFormats(const QCameraViewfinderSettings &) const override
    {
        return m_gone ? QList<QVideoFrame::PixelFormat>() : m_camera.formats;
    }
    QList<QSize> supportedViewfinderResolutions(const QCameraViewfinderSettings &) const override
    {
        return m_gone ? QList<QSize>() : m_camera.sizes;
    }
    QList<QCamera::FrameRateRange>
    supportedViewfinderFrameRateRanges(const QCameraViewfinderSettings &) const override
    {
        return m_gone ? QList<QCamera::FrameRateRange>() : m_camera.rates;
    }
    void setViewfinderSettings(const QCameraViewfinderSettings &settings) override { m_settings = settings; }
    QCameraViewfinderSettings viewfinderSettings() const override { return m_active; }
    void setViewfinder(QAbstractVideoSurface *surface) override { m_surface = surface; }

private:
    void setState(QCamera::State state, QCamera::Status status);
    void presentFrame();

    VirtualCamera m_camera;
    QCamera::State m_state = QCamera::UnloadedState;
    QCamera::Status m_status = QCamera::UnloadedStatus;
    // What the caller asked for. start() copies it to m_active and corrects it there, so settings
    // given to a running session wait for the next start().
    QCameraViewfinderSettings m_settings;
    QCameraViewfinderSettings m_active;
    // Not owned; null once the surface is deleted, even while the timer runs.
    QPointer<QAbstractVideoSurface> m_surface;
    QTimer m_timer;
    int m_frame = 0;
    bool m_gone = false;
};

// A frame of the moving test picture: a ramp that moves by 8 pixels a frame.
QVideoFrame testPicture(const QSize &size, QVideoFrame::PixelFormat format, int frame);

} // namespace HxCam
