/*
 * Keeps the list of cameras, decides which one is selected, and runs one capture session whose
 * frames are copied to the registered video outputs. Changes reported by the monitor update the
 * list, and configSelectedCamera then weighs the saved, current and default ids and announces a
 * refresh. Starting opens a session and narrows its settings in a fixed order, pixel format, then
 * resolution, then frame rate, because each choice determines the list the next one picks from.
 * Frames arrive through m_surface and are passed on to the surfaces in m_outputs. Stopping blanks
 * those outputs but leaves them registered for the next start.
 */
#include "hxcamera.h"

#include "hxaudioconfig.h"
#include "hxcameramonitor_p.h"
#include "hxcameraprovider.h"
#include "hxvideosurface_p.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QQuickItem>
#include <QTimer>
#include <QVideoSurfaceFormat>

Q_LOGGING_CATEGORY(lcCamera, "Hx.camera")

namespace {

const QString configPrefix = QStringLiteral("HxCamera::configSelectedCamera");

// Meant for the three QCamera enums: a type other than State or Status is looked up as Error. A
// value without a key gives an empty string, because valueToKey returns null for it.
template<typename E> QString enumName(E value)
{
    const QMetaObject &mo = QCamera::staticMetaObject;
    const char *enumTypeName = std::is_same<E, QCamera::State>::value ? "State"
        : std::is_same<E, QCamera::Status>::value                     ? "Status"
                                                                      : "Error";
    const QMetaEnum me = mo.enumerator(mo.indexOfEnumerator(enumTypeName));
    return QString::fromLatin1(me.valueToKey(int(value)));
}

} // namespace

HxCamera *HxCamera::instance()
{
    // The static holds a plain pointer, so program exit does not run the destructor through it.
    static HxCamera *camera = new HxCamera;
    return camera;
}

HxCamera::HxCamera()
    : m_surface(new HxVideoSurface)
    , m_fpsTimer(new QTimer)
    , m_monitor(nullptr)
{
    // Qt needs these types registered before a queued connection can carry them as arguments.
    qRegisterMetaType<QCamera::State>();
    qRegisterMetaType<QCamera::Status>();
    qRegisterMetaType<QCamera::Error>();
    qRegisterMetaType<QVideoFrame>();
    connect(m_surface, &HxVideoSurface::processFrame, this, &HxCamera::slotReceiveFrame);
    m_fpsTimer->setInterval(30000);
    connect(m_fpsTimer, &QTimer::timeout, this, &HxCamera::slotCountFps);
    m_monitor = new HxCameraMonitor;
    connect(m_monitor, &HxCameraMonitor::sig_cameraAdd, this, &HxCamera::slotCameraAdd);
    connect(m_monitor, &HxCameraMonitor::sig_cameraLost, this, &HxCamera::slotCameraLost);
    connect(m_monitor, &HxCameraMonitor::sig_defaultCameraChanged, this, &HxCamera::slotDefaultCameraChanged);
    initData();
}

// Teardown is staggered through the event loop: a session that survives stop() is unloaded after
// 200 ms and deleted after 300 ms, and the surface follows at 500 ms. Each timer has the object it
// works on as its context, so the callback is dropped if that object dies earlier.
HxCamera::~HxCamera()
{
    // Disconnected first, so that no camera notification can reach this object while its members
    // are being destroyed.
    m_monitor->disconnect(this);
    delete m_monitor;
    if (m_camera) {
        stop();
        // Checked again because stop() deletes an active session and clears m_camera; a session in
        // another status is still there and is handed to the timers.
        if (HxCam::Session *camera = m_camera) {
            m_camera = nullptr;
            camera->disconnect(this);
            QTimer::singleShot(200, camera, [camera] { camera->unload(); });
            QTimer::singleShot(300, camera, [camera] { delete camera; });
        }
    }
    // The surface must outlive the session that delivers frames into it, hence the longest delay.
    QTimer::singleShot(500, m_surface, [surface = m_surface] { delete surface; });
    m_fpsTimer->stop();
    delete m_fpsTimer;
    delete m_refreshTimer;
    qDeleteAll(m_cameras);
}

void HxCamera::initData()
{
    for (const HxCam::Device &device : HxCam::Provider::instance()->availableCameras()) {
        auto *info = new HxCameraDeviceInfo;
        info->setDeviceId(device.deviceName);
        info->setDeviceName(device.description);
        m_cameras << info;
    }
    // The default must be known before configSelectedCamera runs, since that falls back to it when
    // no id is saved.
    m_defaultCameraId = HxCam::Provider::instance()->defaultCamera().deviceName;
    configSelectedCamera();
}

// An empty id is never found, so callers can pass an unset selection without checking it first.
bool HxCamera::hasCamera(const QString &id) const
{
    return !id.isEmpty() && std::any_of(m_cameras.begin(), m_cameras.end(), [&](HxCameraDeviceInfo *c) {
        return c->deviceId() == id;
    });
}

// Automatic fallbacks come through here as well as explicit choices, and both hand the new id to
// the config as the user's selection. The config is updated before the signal, so a slot can
// already read the new id there. The passive flag is only passed on to listeners.
void HxCamera::setSelection(const QString &id, bool passive)
{
    if (m_selectedCameraId == id)
        return;
    m_selectedCameraId = id;
    HxAudioConfig::instance()->setUserSelectedCameraName(id);
    Q_EMIT selectedCameraIdChanged(passive);
}

// A saved camera that is listed wins. Without a saved id the default is taken. If the saved camera
// is not listed, the current selection stays as long as it is listed itself, and otherwise the
// default replaces it. For example, with B saved, A selected and only A listed, A stays; once B is
// added, the next pass switches to B with passive set.
void HxCamera::configSelectedCamera()
{
    const QString saved = HxAudioConfig::instance()->userSelectedCameraName();
    const QString current = m_selectedCameraId;
    bool refresh = true;
    if (saved.isEmpty()) {
        if (!m_defaultCameraId.isEmpty()) {
            qCDebug(lcCamera) << configPrefix << "selected camera id is empty set to defalut"
                              << m_defaultCameraId;
            setSelection(m_defaultCameraId, false);
            m_usingCameraLost = false;
        } else {
            qCDebug(lcCamera) << configPrefix << "selected camera id is empty  and default is null";
        }
    } else if (hasCamera(saved)) {
        if (current == saved) {
            qCDebug(lcCamera) << configPrefix << "find seleted camera id and  equal usingId, nothing todo"
                              << saved;
        } else {
            qCDebug(lcCamera) << configPrefix
                              << "find seleted camera id and not equal usingId, so set using id to" << saved;
            setSelection(saved, true);
            m_usingCameraLost = false;
        }
    } else {
        qCDebug(lcCamera) << configPrefix << "not find selected camera id" << saved;
        if (hasCamera(current)) {
            qCDebug(lcCamera) << configPrefix << "find using camera id" << current;
        } else {
            qCDebug(lcCamera) << configPrefix << "not find using camera id" << current;
            // Set by an earlier pass that found neither the selected camera nor a default. The
            // flag stays set until a pass can select a camera, so a default that becomes known
            // later is picked up here.
            if (m_usingCameraLost) {
                qCDebug(lcCamera) << configPrefix << "using camera id lost is" << m_usingCameraLost;
                if (!m_defaultCameraId.isEmpty()) {
                    qCDebug(lcCamera)
                        << configPrefix << "using camera id lost, set to default input" << m_defaultCameraId;
                    setSelection(m_defaultCameraId, true);
                    m_usingCameraLost = false;
                }
            } else if (!m_defaultCameraId.isEmpty()) {
                qCDebug(lcCamera) << configPrefix << "set using camera id to defalult" << m_defaultCameraId;
                setSelection(m_defaultCameraId, true);
            } else {
                qCDebug(lcCamera) << configPrefix << "using camera id lost";
                m_usingCameraLost = true;
                // With no camera left the selection is cleared. If others remain but no default is
                // known, the old id is kept and no refresh is announced; the next default change
                // runs this method again.
                if (m_cameras.isEmpty())
                    setSelection(QString(), true);
                else
                    refresh = false;
            }
        }
    }
    qCDebug(lcCamera) << "using camera Lost" << m_usingCameraLost << " using camera id" << m_selectedCameraId
                      << " saved camera id" << saved;
    if (!refresh)
        return;
    // Each call restarts the single-shot timer, so a burst of changes gives one signal, 100 ms
    // after the last of them: calls at 0, 40 and 90 ms emit once at 190 ms.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer;
        m_refreshTimer->setSingleShot(true);
        m_refreshTimer->setInterval(100);
        connect(m_refreshTimer, &QTimer::timeout, this, &HxCamera::slotRefreshCameras);
    }
    m_refreshTimer->start();
}

void HxCamera::setSelectedCameraId(const QString &id)
{
    setSelection(id, false);
}

void HxCamera::slotRefreshCameras()
{
    qCDebug(lcCamera) << " send sig refresh camera list";
    Q_EMIT sigRefreshCameraList();
}

void HxCamera::start(QString deviceId, bool defaultParam, QString pixelFormat, QSize resolution, double rate)
{
    // Skipped only when the same camera is active and both the previous and this start use default
    // parameters. A start with explicit parameters goes through even for the running camera, since
    // its settings may differ.
    if (m_camera && m_camera->status() == QCamera::ActiveStatus && m_playingCameraId == deviceId
        && m_lastDefaultParam && defaultParam)
        return;
    m_lastDefaultParam = defaultParam;
    qCDebug(lcCamera) << "HxCamera::start" << deviceId << " default param" << defaultParam;
    // stop() also clears the playing id, so getCameraById opens a new session instead of returning
    // the current one. An inactive session survives stop() and is deleted there.
    if (hasCamera(deviceId) && m_camera)
        stop();
    getCameraById(deviceId, defaultParam);
    if (!m_camera)
        return;
    // The order matters: each setter refreshes the list from which the next one chooses. With
    // default parameters getCameraById has already made the same three calls.
    if (!defaultParam) {
        setPixelFormat(pixelFormat);
        setResolution(resolution);
        setFrameRate(rate);
    }
    QCameraViewfinderSettings settings;
    settings.setResolution(m_resolution);
    settings.setPixelFormat(m_pixelFormat);
    // Only the minimum rate is set, matching m_frameRates, which holds the lower ends of the
    // camera's ranges.
    settings.setMinimumFrameRate(m_frameRate);
    m_camera->setViewfinderSettings(settings);
    qCDebug(lcCamera) << " start camera";
    m_camera->start();
    qCDebug(lcCamera) << " start camera ok";
    setIsRunning(true);
    setPlayingCameraId(deviceId);
    // Read back for the log, so that the settings reported by the session can be compared with the
    // requested ones.
    const QCameraViewfinderSettings applied = m_camera->viewfinderSettings();
    qCDebug(lcCamera) << applied.resolution() << " minrate" << applied.minimumFrameRate() << " maxrate"
                      << applied.maximumFrameRate() << " pixelfromat" << applied.pixelFormat();
    m_fpsTimer->start();
}

// The session is stopped while its signals are still connected, so state changes emitted during
// stop() reach the slots. Disconnecting before the delete keeps its destruction from calling back
// into this object.
void HxCamera::deleteCamera()
{
    if (!m_camera)
        return;
    m_camera->stop();
    m_camera->disconnect(this);
    delete m_camera;
    m_camera = nullptr;
}

// Returns the current session if it already plays this id. Otherwise a listed id replaces the
// session with a newly opened one, which this object owns and deletes in deleteCamera. The result
// is null if no session exists afterwards.
HxCam::Session *HxCamera::getCameraById(const QString &deviceId, bool initParam)
{
    qCDebug(lcCamera) << "initParam " << initParam;
    if (m_playingCameraId == deviceId && m_camera) {
        qCDebug(lcCamera) << "camera is exist return";
        return m_camera;
    }
    for (HxCameraDeviceInfo *info : qAsConst(m_cameras)) {
        qCDebug(lcCamera) << info->deviceId() << "  description " << info->deviceName();
        if (info->deviceId() == deviceId) {
            deleteCamera();
            m_camera = HxCam::Provider::instance()->open(deviceId, nullptr);
            qCDebug(lcCamera) << " new QCamera";
            break;
        }
    }
    if (m_cameras.isEmpty())
        deleteCamera();
    if (!m_camera)
        return nullptr;
    connect(m_camera, &HxCam::Session::error, this, &HxCamera::slotError);
    connect(m_camera, &HxCam::Session::stateChanged, this, &HxCamera::slotSetState);
    connect(m_camera, &HxCam::Session::statusChanged, this, &HxCamera::slotSetStatus);
    // Must come before the defaults are set, because the preferred format is chosen from the list
    // read here.
    readPixelFormats();
    if (initParam) {
        setPixelFormat(HxCam::pixelFormatName(preferredPixelFormat(m_pixelFormats)));
        // These are requests rather than fixed values: the setters replace them with the closest
        // entry the camera offers, by the rules of preferredResolution and preferredFrameRate.
        setResolution(QSize(640, 480));
        setFrameRate(15);
    }
    m_camera->setViewfinder(m_surface);
    return m_camera;
}

// QCamera reports its supported settings only once it is loaded, so each query of them calls this
// first. It does nothing without a session or when the session is already loaded.
void HxCamera::ensureLoaded()
{
    if (m_camera && m_camera->state() == QCamera::UnloadedState) {
        qCInfo(lcCamera) << "m_pCamera->state() == QCamera::UnloadedState, so loaded";
        m_camera->load();
    }
}

void HxCamera::readPixelFormats()
{
    ensureLoaded();
    m_pixelFormats
        = m_camera ? m_camera->supportedViewfinderPixelFormats() : QList<QVideoFrame::PixelFormat>();
    qCDebug(lcCamera) << "supported pixel formats" << m_pixelFormats;
    Q_EMIT supportedPixelFormatsChanged();
}

// The sorted order is a precondition of preferredResolution, which stops at the first size that is
// too tall. Without a session the list becomes empty.
void HxCamera::readResolutions(const QCameraViewfinderSettings &settings)
{
    ensureLoaded();
    m_resolutions
        = sortedByHeight(m_camera ? m_camera->supportedViewfinderResolutions(settings) : QList<QSize>());
    for (const QSize &size : qAsConst(m_resolutions))
        qCDebug(lcCamera) << "supported resolution " << size;
    qCDebug(lcCamera) << m_resolutions.size();
    Q_EMIT supportedResolutionsChanged();
}

void HxCamera::readFrameRates(const QCameraViewfinderSettings &settings)
{
    ensureLoaded();
    m_frameRates = sortedMinimumRates(m_camera ? m_camera->supportedViewfinderFrameRateRanges(settings)
                                               : QList<QCamera::FrameRateRange>());
    for (double rate : qAsConst(m_frameRates))
        qCDebug(lcCamera) << " supported rates " << rate;
    qCDebug(lcCamera) << m_frameRates.size();
    Q_EMIT supportedFrameRatesChanged();
}

// The camera's own order decides, not that of the YUV table: for RGB32, NV12, YUV420P the result
// is NV12. Without a YUV format the first entry is taken, and an empty list gives Format_Invalid.
QVideoFrame::PixelFormat HxCamera::preferredPixelFormat(const QList<QVideoFrame::PixelFormat> &formats)
{
    static const QList<QVideoFrame::PixelFormat> yuv
        = {QVideoFrame::Format_YUV420P, QVideoFrame::Format_YV12, QVideoFrame::Format_NV12,
           QVideoFrame::Format_NV21,    QVideoFrame::Format_UYVY, QVideoFrame::Format_YUYV};
    for (QVideoFrame::PixelFormat format : formats) {
        if (yuv.contains(format))
            return format;
    }
    const QVideoFrame::PixelFormat result = formats.isEmpty() ? QVideoFrame::Format_Invalid : formats.first();
    qCDebug(lcCamera) << "HxCamera::getPreferPixelFormat" << result;
    return result;
}

QList<QSize> HxCamera::sortedByHeight(QList<QSize> sizes)
{
    // The stable sort keeps the camera's order among sizes of equal height, which decides the
    // winner when preferredResolution finds the height but not the width.
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const QSize &a, const QSize &b) { return a.height() < b.height(); });
    return sizes;
}

// Prefers an exact match, then the first size of the requested height, then the last one that is
// not taller, and finally the smallest height. With 320x240, 640x480, 800x480 and 1280x720, a
// request for 720x480 gives 640x480, 800x600 gives 800x480, and 160x120 gives 320x240.
QSize HxCamera::preferredResolution(const QList<QSize> &sortedSizes, const QSize &request)
{
    if (sortedSizes.isEmpty())
        return QSize();
    // A default QSize is invalid, which marks that no candidate has been found yet.
    QSize firstOfHeight, lastNotTaller;
    for (const QSize &size : sortedSizes) {
        if (size.height() > request.height())
            break;
        lastNotTaller = size;
        if (size.height() == request.height()) {
            if (size.width() == request.width())
                return size;
            if (!firstOfHeight.isValid())
                firstOfHeight = size;
        }
    }
    QSize result = firstOfHeight.isValid() ? firstOfHeight
        : lastNotTaller.isValid()          ? lastNotTaller
                                           : sortedSizes.first();
    qCDebug(lcCamera) << "camera selected resolution------------------------: " << result;
    return result;
}

// Only the lower end of each range is kept, so 15 to 30 contributes 15. Equal rates are not
// merged.
QList<double> HxCamera::sortedMinimumRates(const QList<QCamera::FrameRateRange> &ranges)
{
    QList<double> rates;
    for (const QCamera::FrameRateRange &range : ranges)
        rates << range.minimumFrameRate;
    std::stable_sort(rates.begin(), rates.end());
    return rates;
}

// Takes the highest rate that does not exceed the request, or the lowest one if all exceed it.
// With 7.5, 15 and 30, a request for 20 gives 15 and a request for 5 gives 7.5. An empty list
// gives 0. The input must be sorted ascending, since the loop ends at the first rate that is too
// high.
double HxCamera::preferredFrameRate(const QList<double> &sortedRates, double request)
{
    double taken = 0.0;
    bool any = false;
    for (double rate : sortedRates) {
        // The cast drops the fraction, so rates less than 1 apart count as equal: 29.97 satisfies
        // a request for 30 and ends the search.
        const long long d = static_cast<long long>(rate - request);
        if (d > 0) {
            if (!any)
                taken = rate;
            break;
        }
        taken = rate;
        any = true;
        if (d == 0)
            break;
    }
    qCDebug(lcCamera) << "camera selected rate is--------------------------: " << taken;
    return taken;
}

QString HxCamera::pixelFormat() const
{
    return HxCam::pixelFormatName(m_pixelFormat);
}

// With a session, an unsupported or unknown name is replaced by the preferred format, so the
// stored format can differ from the request. Without one the format is stored unchecked.
void HxCamera::setPixelFormat(const QString &name)
{
    qCDebug(lcCamera) << "setPixelFormat" << name;
    QVideoFrame::PixelFormat format = HxCam::pixelFormatFromName(name);
    if (m_camera) {
        ensureLoaded();
        const QList<QVideoFrame::PixelFormat> supported = m_camera->supportedViewfinderPixelFormats();
        if (!supported.contains(format)) {
            const QVideoFrame::PixelFormat preferred = preferredPixelFormat(supported);
            qCWarning(lcCamera) << "m_pCamera not supported " + name + " so use prefer pixel fromat "
                    + HxCam::pixelFormatName(preferred);
            format = preferred;
        }
    }
    m_pixelFormat = format;
    QCameraViewfinderSettings settings;
    settings.setPixelFormat(format);
    // This refreshes the resolutions for the new format but does not choose one again, so
    // setResolution and then setFrameRate should follow.
    readResolutions(settings);
    Q_EMIT pixelFormatChanged();
}

void HxCamera::setResolution(const QSize &size)
{
    qCDebug(lcCamera) << "setResolution" << size;
    // Chosen from the list that setPixelFormat last read; if that is empty, the resolution becomes
    // an invalid QSize.
    m_resolution = preferredResolution(m_resolutions, size);
    QCameraViewfinderSettings settings;
    settings.setResolution(m_resolution);
    settings.setPixelFormat(m_pixelFormat);
    readFrameRates(settings);
    Q_EMIT resolutionChanged();
}

void HxCamera::setFrameRate(double rate)
{
    qCDebug(lcCamera) << "setFrameRate" << rate;
    // Uses the rates read for the current format and resolution, so it has to run after
    // setResolution.
    m_frameRate = preferredFrameRate(m_frameRates, rate);
    Q_EMIT frameRateChanged();
}

QStringList HxCamera::supportedPixelFormats() const
{
    QStringList names;
    for (QVideoFrame::PixelFormat format : m_pixelFormats)
        names << HxCam::pixelFormatName(format);
    return names;
}

QVariantList HxCamera::supportedResolutions() const
{
    QVariantList sizes;
    for (const QSize &size : m_resolutions)
        sizes << size;
    return sizes;
}

// Gives QML a live view of m_cameras rather than a copy. The append and clear callbacks leave the
// list untouched, so QML cannot change it, and value() returns null for an index out of range.
QQmlListProperty<HxCameraDeviceInfo> HxCamera::availableCameras()
{
    return QQmlListProperty<HxCameraDeviceInfo>(
        this, &m_cameras,
        [](QQmlListProperty<HxCameraDeviceInfo> *, HxCameraDeviceInfo *info) {
            qCDebug(lcCamera) << "append ignored" << (info ? info->deviceId() : QString());
        },
        [](QQmlListProperty<HxCameraDeviceInfo> *list) {
            return static_cast<QList<HxCameraDeviceInfo *> *>(list->data)->size();
        },
        [](QQmlListProperty<HxCameraDeviceInfo> *list, int i) {
            return static_cast<QList<HxCameraDeviceInfo *> *>(list->data)->value(i);
        },
        [](QQmlListProperty<HxCameraDeviceInfo> *) {});
}

void HxCamera::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void HxCamera::setPlayingCameraId(const QString &id)
{
    if (m_playingCameraId == id)
        return;
    m_playingCameraId = id;
    Q_EMIT playingCameraIdChanged();
}

QObject *HxCamera::mediaObject() const
{
    return m_camera;
}

// Works together with m_pendingItem, which must name the video item before the surface arrives.
// The item becomes the key in m_outputs and is then cleared, so each registration needs it set
// again. A null or already registered surface is refused and leaves the pending item in place.
void HxCamera::setSurface(QAbstractVideoSurface *surface)
{
    if (!m_pendingItem) {
        qCWarning(lcCamera) << "HxCamera::setSurface"
                            << " videooutputitem is null, renturn";
        return;
    }
    if (!surface || std::find(m_outputs.begin(), m_outputs.end(), surface) != m_outputs.end()) {
        qCWarning(lcCamera) << "surface find in hash ,return";
        return;
    }
    m_outputs.insert(m_pendingItem, surface);
    qCDebug(lcCamera) << "insert surface " << m_pendingItem << "supported format is "
                      << surface->supportedPixelFormats();
    m_pendingItem = nullptr;
}

void HxCamera::clearVideoOutputItem(QQuickItem *item)
{
    if (m_outputs.remove(item))
        qCDebug(lcCamera) << "clear video output item" << item;
    // Capture ends once nobody is left to show the frames.
    if (m_outputs.isEmpty())
        stop();
}

void HxCamera::slotReceiveFrame(QVideoFrame videoFrame)
{
    ++m_frameCount;
    for (QAbstractVideoSurface *surface : qAsConst(m_outputs)) {
        // Outputs are started on the frame that finds them inactive, because the format is taken
        // from m_surface. This also covers outputs added during capture and those stopped by an
        // earlier stop().
        if (!surface->isActive()) {
            const QVideoSurfaceFormat format = m_surface->surfaceFormat();
            qCDebug(lcCamera) << "start surface" << format.pixelFormat() << format.frameSize();
            surface->start(format);
        }
        surface->present(videoFrame);
    }
}

void HxCamera::stop()
{
    for (QAbstractVideoSurface *surface : qAsConst(m_outputs)) {
        // An invalid frame tells the surface to drop the last picture before it is stopped.
        surface->present(QVideoFrame());
        surface->stop();
    }
    // Only an active session is deleted here. One that is still loading or already stopped is left
    // to getCameraById or the destructor.
    if (m_camera && m_camera->status() == QCamera::ActiveStatus) {
        qCInfo(lcCamera) << "stop camera";
        deleteCamera();
        qCInfo(lcCamera) << "stop camera ok";
        qCInfo(lcCamera) << "delete camera ok";
    }
    if (m_surface->isActive())
        m_surface->stop();
    setIsRunning(false);
    setPlayingCameraId(QString());
    m_fpsTimer->stop();
}

// The session itself stays open. Clearing the playing id makes the next start of the same camera
// open a new session instead of reusing this one.
void HxCamera::slotError(QCamera::Error error)
{
    qCWarning(lcCamera) << "QCamera::" + enumName(error);
    setIsRunning(false);
    setPlayingCameraId(QString());
    Q_EMIT sigError(error);
}

void HxCamera::slotSetState(QCamera::State state)
{
    qCDebug(lcCamera) << "QCamera::" + enumName(state);
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void HxCamera::slotSetStatus(QCamera::Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void HxCamera::slotCountFps()
{
    // The divisor is the timer interval in seconds, so the two must change together: 450 frames in
    // 30 s are logged as 15.
    qCInfo(lcCamera) << "fps" << m_frameCount / 30;
    m_frameCount = 0;
}

// The arguments are only logged. The provider's list is compared with m_cameras instead, so one
// notification can add several cameras and a repeated one adds nothing.
void HxCamera::slotCameraAdd(QString deviceId, QString deviceName)
{
    qCDebug(lcCamera) << "camera add" << deviceId << deviceName;
    bool appended = false;
    for (const HxCam::Device &device : HxCam::Provider::instance()->availableCameras()) {
        if (hasCamera(device.deviceName))
            continue;
        qCDebug(lcCamera) << " add " << device.deviceName << device.description;
        auto *info = new HxCameraDeviceInfo;
        info->setDeviceId(device.deviceName);
        info->setDeviceName(device.description);
        m_cameras << info;
        appended = true;
    }
    if (appended)
        configSelectedCamera();
}

// Every entry that is gone is handled, not only the first: one notification
// can stand for several cameras (a hub unplugged).
void HxCamera::slotCameraLost(QString deviceId, QString deviceName)
{
    qCDebug(lcCamera) << "camera lost" << deviceId << deviceName;
    const QList<HxCam::Device> present = HxCam::Provider::instance()->availableCameras();
    bool removed = false;
    // The index advances only past entries that are kept, because takeAt moves the next entry into
    // the current position.
    for (int i = 0; i < m_cameras.size();) {
        HxCameraDeviceInfo *info = m_cameras.at(i);
        if (std::any_of(present.begin(), present.end(),
                        [&](const HxCam::Device &d) { return d.deviceName == info->deviceId(); })) {
            ++i;
            continue;
        }
        qCDebug(lcCamera) << " lost " << info->deviceId() << info->deviceName();
        // Playback is stopped before the entry is deleted, while info is still valid for the
        // checks that follow.
        if (info->deviceId() == m_playingCameraId) {
            qCDebug(lcCamera) << " playingcamera lost ";
            stop();
        }
        if (info->deviceId() == m_defaultCameraId) {
            qCDebug(lcCamera) << " default camera lost ";
            // Cleared so that configSelectedCamera cannot fall back to the camera that has just
            // gone; slotDefaultCameraChanged supplies the replacement.
            m_defaultCameraId.clear();
        }
        delete m_cameras.takeAt(i);
        removed = true;
    }
    if (removed)
        configSelectedCamera();
}

// Selects again because the new default may be the missing fallback. If A was saved, selected and
// default and is then lost, the selection waits until B is reported here and then moves to B.
void HxCamera::slotDefaultCameraChanged(QString deviceId, QString deviceName)
{
    Q_UNUSED(deviceName)
    if (m_defaultCameraId == deviceId)
        return;
    qCDebug(lcCamera) << "m_defaultCameraId " << m_defaultCameraId << "  set to " << deviceId;
    m_defaultCameraId = deviceId;
    configSelectedCamera();
}
