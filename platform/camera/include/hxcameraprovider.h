#pragma once

#include "hxplatformcamera_export.h"

#include <QCamera>
#include <QCameraViewfinderSettings>
#include <QList>
#include <QObject>
#include <QVideoFrame>

class QAbstractVideoSurface;

// Our stand-in for the cameras of the platform.
//
// The provider lists cameras, opens them as sessions (the members of QCamera
// that the device library uses) and reports cameras that arrive and leave.
// Two providers exist:
// - real video4linux cameras through Qt Multimedia's camera (GStreamer), with
//   hot-plug from a libudev monitor on "video4linux" (a node counts when its
//   ID_V4L_CAPABILITIES holds ":capture:", so a camera's metadata node does
//   not);
// - virtual cameras, chosen by the environment variable HX_CAMERA_VIRTUAL,
//   which scripts them (see HxCam::Virtual::plug for the grammar); an empty
//   value gives virtual mode without cameras. Virtual cameras give a moving
//   test picture in the pixel format, size and rate they are started with.
//
// Everything lives on the thread that first calls instance().
namespace HxCam {

// The names of the pixel formats cameras are described and chosen by: Qt's
// enumerator names, for exactly these formats: Format_ARGB32, Format_RGB32,
// Format_RGB24, Format_RGB565, Format_RGB555, Format_AYUV444,
// Format_YUV420P, Format_YV12, Format_UYVY, Format_YUYV, Format_NV12,
// Format_NV21, Format_IMC1 to Format_IMC4 and Format_Jpeg. Any other format
// is "Format_Invalid", and any other name is Format_Invalid.
HXPLATFORMCAMERA_EXPORT QString pixelFormatName(QVideoFrame::PixelFormat format);
HXPLATFORMCAMERA_EXPORT QVideoFrame::PixelFormat pixelFormatFromName(const QString &name);

struct Device
{
    QString deviceName; // the system device name (a camera's id)
    QString description; // its friendly name
};

class HXPLATFORMCAMERA_EXPORT Session : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCamera::State state() const = 0;
    virtual QCamera::Status status() const = 0;
    virtual void load() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void unload() = 0;
    virtual QList<QVideoFrame::PixelFormat>
    supportedViewfinderPixelFormats(const QCameraViewfinderSettings &settings = {}) const = 0;
    virtual QList<QSize> supportedViewfinderResolutions(const QCameraViewfinderSettings &settings
                                                        = {}) const = 0;
    virtual QList<QCamera::FrameRateRange>
    supportedViewfinderFrameRateRanges(const QCameraViewfinderSettings &settings = {}) const = 0;
    virtual void setViewfinderSettings(const QCameraViewfinderSettings &settings) = 0;
    virtual QCameraViewfinderSettings viewfinderSettings() const = 0;
    virtual void setViewfinder(QAbstractVideoSurface *surface) = 0;

Q_SIGNALS:
    void stateChanged(QCamera::State state);
    void statusChanged(QCamera::Status status);
    void error(QCamera::Error error);
};

class HXPLATFORMCAMERA_EXPORT Provider : public QObject
{
    Q_OBJECT
public:
    static Provider *instance();
    static bool isVirtual();

    virtual QList<Device> availableCameras() const = 0;
    // The system's default camera; an empty device name when there is none.
    virtual Device defaultCamera() const = 0;
    // Null for a device that is not there.
    virtual Session *open(const QString &deviceName, QObject *parent) = 0;
    // Whether arrivals and removals are reported.
    virtual bool isWatching() const = 0;

Q_SIGNALS:
    // The device's path (the device name) and its friendly name.
    void deviceArrived(const QString &path, const QString &name);
    void deviceRemoved(const QString &path, const QString &name);

protected:
    using QObject::QObject;
};

// The hook for virtual cameras (only in virtual mode).
namespace Virtual {

// Plugs cameras described as
//   <device name>|<description>|<pixel formats>|<resolutions>|<frame rates>
// with several cameras separated by ";", formats as Qt's enumerator names
// ("Format_YUYV,Format_RGB32"), resolutions as "640x480,1280x720" and frame
// rates as ranges "5-30" or single rates "15", comma-separated. Missing
// fields default to Format_YUYV, 640x480 and 15. The first camera plugged is
// the default one while it is there. False for a malformed description or
// outside virtual mode.
HXPLATFORMCAMERA_EXPORT bool plug(const QString &cameras);
// Unplugs one camera; a running session of it reports an error.
HXPLATFORMCAMERA_EXPORT bool unplug(const QString &deviceName);
// Makes another plugged camera the default; an empty name restores the
// first-plugged rule.
HXPLATFORMCAMERA_EXPORT bool setDefault(const QString &deviceName);

} // namespace Virtual

} // namespace HxCam
