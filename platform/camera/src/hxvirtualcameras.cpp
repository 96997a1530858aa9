/*
 * Simulates cameras that are described by text, so that callers can run without hardware.
 * VirtualProvider keeps the list of plugged cameras, filled from an environment variable and by
 * plug(), and open() hands out sessions that hold their own copy of a description. A started
 * session lets a timer call presentFrame(), which draws a testPicture() and passes it to the
 * surface. unplug() first announces the removal and then turns the sessions of that camera
 * unavailable.
 */
#include "hxvirtualcameras_p.h"

#include <QAbstractVideoSurface>
#include <QLoggingCategory>
#include <QVideoSurfaceFormat>

#include <cstring>

Q_LOGGING_CATEGORY(lcVirtualCamera, "Hx.virtualcamera")

namespace HxCam {

namespace {

// Reads name|description|formats|sizes|rates. Just the name is required: a missing field gets its
// default, so "cam1|Camera B" offers YUYV at 640x480 and 15 frames a second. A field that is
// present but empty yields an empty list and is refused at the end. On false, *camera may be
// partly filled.
bool parseCamera(const QString &text, VirtualCamera *camera)
{
    const QStringList fields = text.split('|');
    if (fields.value(0).trimmed().isEmpty() || fields.size() > 5)
        return false;
    camera->device = {fields.value(0).trimmed(), fields.value(1, fields.value(0)).trimmed()};
    for (const QString &name : fields.value(2, "Format_YUYV").split(',', Qt::SkipEmptyParts)) {
        const QVideoFrame::PixelFormat format = pixelFormatFromName(name.trimmed());
        if (format == QVideoFrame::Format_Invalid)
            return false;
        camera->formats << format;
    }
    for (const QString &size : fields.value(3, "640x480").split(',', Qt::SkipEmptyParts)) {
        const QStringList wh = size.trimmed().split('x');
        const int w = wh.value(0).toInt(), h = wh.value(1).toInt();
        if (wh.size() != 2 || w <= 0 || h <= 0)
            return false;
        camera->sizes << QSize(w, h);
    }
    for (const QString &range : fields.value(4, "15").split(',', Qt::SkipEmptyParts)) {
        const QStringList mm = range.trimmed().split('-');
        // okMax starts true because a single number has no second part to convert: "15" becomes
        // the range 15 to 15, while "30-5" is refused for its lower maximum.
        bool okMin = false, okMax = true;
        const double min = mm.value(0).toDouble(&okMin);
        const double max = mm.size() > 1 ? mm.value(1).toDouble(&okMax) : min;
        if (!okMin || !okMax || mm.size() > 2 || min <= 0 || max < min)
            return false;
        camera->rates << QCamera::FrameRateRange(min, max);
    }
    // start() takes first() of these lists and relies on none being empty.
    return !camera->formats.isEmpty() && !camera->sizes.isEmpty() && !camera->rates.isEmpty();
}

} // namespace

VirtualProvider::VirtualProvider(QObject *parent)
    : Provider(parent)
{
    plug(qEnvironmentVariable("HX_CAMERA_VIRTUAL"));
}

QList<Device> VirtualProvider::availableCameras() const
{
    QList<Device> devices;
    for (const VirtualCamera &camera : m_cameras)
        devices << camera.device;
    return devices;
}

Device VirtualProvider::defaultCamera() const
{
    for (const VirtualCamera &camera : m_cameras) {
        if (m_default.isEmpty() || camera.device.deviceName == m_default)
            return camera.device;
    }
    return m_cameras.isEmpty() || !m_default.isEmpty() ? Device() : m_cameras.first().device;
}

Session *VirtualProvider::open(const QString &deviceName, QObject *parent)
{
    for (const VirtualCamera &camera : m_cameras) {
        if (camera.device.deviceName == deviceName) {
            // The session copies the camera, so it can outlive the entry in m_cameras. m_sessions
            // merely watches it; the owner is the parent or, without one, the caller.
            auto *session = new VirtualSession(camera, parent);
            m_sessions << session;
            return session;
        }
    }
    return nullptr;
}

// All or nothing: parsing ends before the first camera is added, so one bad entry leaves the list
// as it was. True means well-formed text, even if it added no camera.
bool VirtualProvider::plug(const QString &cameras)
{
    QList<VirtualCamera> parsed;
    for (const QString &text : cameras.split(';', Qt::SkipEmptyParts)) {
        VirtualCamera camera;
        if (!parseCamera(text, &camera)) {
            qCWarning(lcVirtualCamera) << "not a camera description:" << text;
            return false;
        }
        parsed << camera;
    }
    for (const VirtualCamera &camera : parsed) {
        // m_cameras grows within this loop, so a name repeated in the same text is skipped too.
        if (std::any_of(m_cameras.begin(), m_cameras.end(), [&](const VirtualCamera &c) {
                return c.device.deviceName == camera.device.deviceName;
            }))
            continue;
        m_cameras << camera;
        Q_EMIT deviceArrived(camera.device.deviceName, camera.device.description);
    }
    return true;
}

bool VirtualProvider::unplug(const QString &deviceName)
{
    for (int i = 0; i < m_cameras.size(); ++i) {
        if (m_cameras.at(i).device.deviceName != deviceName)
            continue;
        // The entry and a default that names it are gone before the signal, so a slot that asks
        // the provider again gets the new situation.
        const Device device = m_cameras.takeAt(i).device;
        if (m_default == deviceName)
            m_default.clear();
        // The system reports the removal first; what a session of the camera
        // still holds fails afterwards.
        Q_EMIT deviceRemoved(device.deviceName, device.description);
        for (const QPointer<VirtualSession> &session : m_sessions) {
            if (session && session->deviceName() == deviceName)
                session->unplugged();
        }
        return true;
    }
    return false;
}

bool VirtualProvider::setDefault(const QString &deviceName)
{
    if (!deviceName.isEmpty()
        && std::none_of(m_cameras.begin(), m_cameras.end(),
                        [&](const VirtualCamera &c) { return c.device.deviceName == deviceName; }))
        return false;
    m_default = deviceName;
    return true;
}

VirtualSession::VirtualSession(const VirtualCamera &camera, QObject *parent)
    : Session(parent)
    , m_camera(camera)
{
    connect(&m_timer, &QTimer::timeout, this, &VirtualSession::presentFrame);
}

// Signals go out for real changes alone, status first: a slot on statusChanged still reads the old
// state().
void VirtualSession::setState(QCamera::State state, QCamera::Status status)
{
    if (m_status != status) {
        m_status = status;
        Q_EMIT statusChanged(status);
    }
    if (m_state != state) {
        m_state = state;
        Q_EMIT stateChanged(state);
    }
}

void VirtualSession::load()
{
    // Without the state check, the call from start() would push a running session back to
    // LoadedState.
    if (m_gone || m_state != QCamera::UnloadedState)
        return;
    setState(QCamera::LoadedState, QCamera::LoadedStatus);
}

void VirtualSession::start()
{
    if (m_gone) {
        Q_EMIT error(QCamera::CameraError);
        return;
    }
    load();
    m_active = m_settings;
    // A size or format the camera does not list is replaced by its first one, not refused.
    if (!m_active.resolution().isValid() || !m_camera.sizes.contains(m_active.resolution()))
        m_active.setResolution(m_camera.sizes.first());
    if (!m_camera.formats.contains(m_active.pixelFormat()))
        m_active.setPixelFormat(m_camera.formats.first());
    // A positive minimum rate is taken as asked; otherwise the lower end of the first range
    // counts, 5 for "5-30". Both limits then get this one value, as the timer has a fixed
    // interval.
    double rate = m_active.minimumFrameRate() > 0 ? m_active.minimumFrameRate()
                                                  : m_camera.rates.first().minimumFrameRate;
    m_active.setMinimumFrameRate(rate);
    m_active.setMaximumFrameRate(rate);
    if (m_surface && !m_surface->isActive()
        && !m_surface->start(QVideoSurfaceFormat(m_active.resolution(), m_active.pixelFormat()))) {
        Q_EMIT error(QCamera::CameraError);
        return;
    }
    setState(QCamera::ActiveState, QCamera::StartingStatus);
    setState(QCamera::ActiveState, QCamera::ActiveStatus);
    // Whole milliseconds: 30 frames a second give 33. The bound keeps rates above 1000 from giving
    // an interval of 0.
    m_timer.start(qMax(1, int(1000 / rate)));
}

void VirtualSession::stop()
{
    m_timer.stop();
    // unload() calls this in other states too; the check keeps an unloaded session from turning
    // into a loaded one.
    if (m_state == QCamera::ActiveState)
        setState(QCamera::LoadedState, QCamera::LoadedStatus);
}

void VirtualSession::unload()
{
    stop();
    setState(QCamera::UnloadedState, QCamera::UnloadedStatus);
}

void VirtualSession::unplugged()
{
    // Read before setState() overwrites m_state.
    const bool running = m_state == QCamera::ActiveState;
    // Set before the signals, so a slot that asks for formats or sizes already gets empty lists.
    m_gone = true;
    m_timer.stop();
    setState(QCamera::UnloadedState, QCamera::UnavailableStatus);
    if (running)
        Q_EMIT error(QCamera::CameraError);
}

void VirtualSession::presentFrame()
{
    // m_frame advances just when a picture is presented, so the ramp does not jump after a time
    // without an active surface.
    if (m_surface && m_surface->isActive())
        m_surface->present(testPicture(m_active.resolution(), m_active.pixelFormat(), m_frame++));
}

QVideoFrame testPicture(const QSize &size, QVideoFrame::PixelFormat format, int frame)
{
    const int w = size.width(), h = size.height();
    const int shift = frame * 8;
    // The mask wraps the ramp: x = 250 in frame 1 gives 258, stored as 2. The picture repeats
    // after 32 frames.
    auto luma = [&](int x) { return uchar((x + shift) & 0xff); };
    int bytesPerLine = w;
    int bytes = 0;
    switch (format) {
    case QVideoFrame::Format_YUV420P:
    case QVideoFrame::Format_YV12:
    case QVideoFrame::Format_NV12:
    case QVideoFrame::Format_NV21:
    case QVideoFrame::Format_IMC1:
    case QVideoFrame::Format_IMC2:
    case QVideoFrame::Format_IMC3:
    case QVideoFrame::Format_IMC4:
        // Luma plus two chroma planes of half the width and height, rounded up: 5x3 takes 15 + 12
        // bytes.
        bytes = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
        break;
    case QVideoFrame::Format_YUYV:
    case QVideoFrame::Format_UYVY:
    case QVideoFrame::Format_RGB565:
    case QVideoFrame::Format_RGB555:
        bytesPerLine = w * 2;
        break;
    case QVideoFrame::Format_RGB24:
        bytesPerLine = w * 3;
        break;
    default:
        bytesPerLine = w * 4;
    }
    if (!bytes)
        bytes = bytesPerLine * h;
    QVideoFrame picture(bytes, size, bytesPerLine, format);
    if (!picture.map(QAbstractVideoBuffer::WriteOnly))
        return picture;
    uchar *p = picture.bits();
    // Every row is the same: the first one is made, the others are copies of
    // it (a picture made pixel by pixel cost the window's thread more than
    // showing it).
    if (bytesPerLine == w) {
        // planar or semi-planar: the ramp in Y, grey chroma
        for (int x = 0; x < w; ++x)
            p[x] = luma(x);
    } else if (format == QVideoFrame::Format_YUYV || format == QVideoFrame::Format_UYVY) {
        // Luma is the first byte of each pair in YUYV and the second in UYVY.
        const int yAt = format == QVideoFrame::Format_YUYV ? 0 : 1;
        for (int x = 0; x < w; ++x) {
            p[2 * x + yAt] = luma(x);
            p[2 * x + 1 - yAt] = 128;
        }
    } else {
        const int pixel = bytesPerLine / w;
        for (int x = 0; x < w; ++x)
            std::memset(p + x * pixel, luma(x), size_t(pixel));
    }
    for (int y = 1; y < h; ++y)
        std::memcpy(p + y * bytesPerLine, p, size_t(bytesPerLine));
    if (bytesPerLine == w)
        std::memset(p + w * h, 128, size_t(bytes - w * h));
    picture.unmap();
    return picture;
}

} // namespace HxCam
