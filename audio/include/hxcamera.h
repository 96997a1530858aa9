/*
 * Presents one camera session to QML: the camera list, the selection, the format settings and the
 * running state. The supported formats, resolutions and rates are cached in lists that the getters
 * read, and the preference rules choose from such lists. Received frames enter through
 * slotReceiveFrame(), and the preview surfaces are kept in a hash keyed by their QML item. Camera
 * arrivals, losses and default changes have slots of their own.
 */
#pragma once

#include "hxcameradeviceinfo.h"

#include <QCamera>
#include <QHash>
#include <QQmlListProperty>
#include <QSize>
#include <QVariantList>
#include <QVideoFrame>

class QAbstractVideoSurface;
class QQuickItem;
class QTimer;
class HxCameraMonitor;
class HxVideoSurface;

namespace HxCam {
// A forward declaration is enough for the pointers here. Turning a Session pointer into a QObject
// pointer needs the complete type, so mediaObject() cannot be defined inline in this header.
class Session;
}

// The one camera of the process: the camera list, the default and the
// selected camera (saved with the audio configuration), opening with
// preferred pixel format, resolution and rate, frames fanned out to the
// preview surfaces, and hot-plug. Lives on the thread that first calls
// instance() (the QML engine's).
class MIVONAUDIO_EXPORT HxCamera : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(QQuickItem *videoOutputItem WRITE setVideoOutputItem)
    Q_PROPERTY(QCamera::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QCamera::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString pixelFormat READ pixelFormat WRITE setPixelFormat NOTIFY pixelFormatChanged)
    Q_PROPERTY(QSize resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
    Q_PROPERTY(double frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    Q_PROPERTY(
        QStringList supportedPixelFormats READ supportedPixelFormats NOTIFY supportedPixelFormatsChanged)
    Q_PROPERTY(QVariantList supportedResolutions READ supportedResolutions NOTIFY supportedResolutionsChanged)
    Q_PROPERTY(QList<double> supportedFrameRates READ supportedFrameRates NOTIFY supportedFrameRatesChanged)
    Q_PROPERTY(QQmlListProperty<HxCameraDeviceInfo> availableCameras READ availableCameras NOTIFY
                   availableCamerasChanged)
    Q_PROPERTY(QString selectedCameraId READ selectedCameraId WRITE setSelectedCameraId NOTIFY
                   selectedCameraIdChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString playingCameraId READ playingCameraId NOTIFY playingCameraIdChanged)

public:
    static HxCamera *instance();
    ~HxCamera() override;

    // Reading videoSurface yields null whatever was set. The property is there for its setter,
    // since several surfaces can be attached at once and no single one could be returned.
    QAbstractVideoSurface *surface() const { return nullptr; }
    void setSurface(QAbstractVideoSurface *surface);
    // Only remembers the item; this call attaches nothing to it.
    void setVideoOutputItem(QQuickItem *item) { m_pendingItem = item; }
    QCamera::State state() const { return m_state; }
    QCamera::Status status() const { return m_status; }
    QString pixelFormat() const;
    void setPixelFormat(const QString &name);
    QSize resolution() const { return m_resolution; }
    void setResolution(const QSize &size);
    double frameRate() const { return m_frameRate; }
    void setFrameRate(double rate);
    QStringList supportedPixelFormats() const;
    QVariantList supportedResolutions() const;
    QList<double> supportedFrameRates() const { return m_frameRates; }
    QQmlListProperty<HxCameraDeviceInfo> availableCameras();
    // The list is a copy but its entries are the camera's own objects, so do not delete them.
    QList<HxCameraDeviceInfo *> cameraList() const { return m_cameras; }
    QString selectedCameraId() const { return m_selectedCameraId; }
    void setSelectedCameraId(const QString &id);
    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool running);
    QString playingCameraId() const { return m_playingCameraId; }
    void setPlayingCameraId(const QString &id);
    QString defaultCameraId() const { return m_defaultCameraId; }
    // The camera object (a session of the platform's camera), may be null.
    QObject *mediaObject() const;
    // Counts the entries of the hash, so an item that sets its surface twice still counts once.
    int previewCount() const { return m_outputs.size(); }

    // The preference rules, over the camera's own lists.
    static QVideoFrame::PixelFormat preferredPixelFormat(const QList<QVideoFrame::PixelFormat> &formats);
    // Takes the list by value, so sorting leaves the caller's list as it was.
    static QList<QSize> sortedByHeight(QList<QSize> sizes);
    // Expects sizes already ordered as by sortedByHeight(). Being static, these rules can be run
    // on plain lists without opening a camera.
    static QSize preferredResolution(const QList<QSize> &sortedSizes, const QSize &request);
    static QList<double> sortedMinimumRates(const QList<QCamera::FrameRateRange> &ranges);
    static double preferredFrameRate(const QList<double> &sortedRates, double request);

    // Only the id is required: moc also generates the shorter forms, so QML may call start(id).
    // The defaults for size and rate, an invalid QSize and 0.0, carry no usable request.
    Q_INVOKABLE void start(QString deviceId, bool defaultParam = true, QString pixelFormat = "Format_YUV420P",
                           QSize resolution = QSize(), double rate = 0.0);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void clearVideoOutputItem(QQuickItem *item);

Q_SIGNALS:
    void deviceIdChanged();
    void surfaceChanged();
    void sigError(QCamera::Error error);
    void sigReceiveFrame(QVideoFrame videoFrame);
    void resolutionChanged();
    void frameRateChanged();
    void stateChanged();
    void statusChanged();
    void deviceNameChanged();
    void mediaObjectChanged();
    void pixelFormatChanged();
    void supportedPixelFormatsChanged();
    void supportedResolutionsChanged();
    void supportedFrameRatesChanged();
    void availableCamerasChanged();
    void sigRefreshCameraList();
    // passive has the meaning it has in the audio factory's selection signals; setSelection()
    // takes a flag of the same name.
    void selectedCameraIdChanged(bool passive);
    void isRunningChanged();
    void playingCameraIdChanged();

public Q_SLOTS:
    // QVideoFrame is explicitly shared, so passing it by value copies a handle and not the pixels.
    void slotReceiveFrame(QVideoFrame videoFrame);
    void slotError(QCamera::Error error);
    void slotSetState(QCamera::State state);
    void slotSetStatus(QCamera::Status status);
    void slotCountFps();
    void slotCameraLost(QString deviceId, QString deviceName);
    void slotCameraAdd(QString deviceId, QString deviceName);
    void slotDefaultCameraChanged(QString deviceId, QString deviceName);
    void slotRefreshCameras();

private:
    HxCamera();
    void initData();
    void configSelectedCamera();
    void setSelection(const QString &id, bool passive);
    HxCam::Session *getCameraById(const QString &deviceId, bool initParam);
    void ensureLoaded();
    void readPixelFormats();
    void readResolutions(const QCameraViewfinderSettings &settings);
    void readFrameRates(const QCameraViewfinderSettings &settings);
    void deleteCamera();
    bool hasCamera(const QString &id) const;

    HxCam::Session *m_camera = nullptr;
    // Both key and value are plain pointers: the hash does not notice when an item or a surface is
    // destroyed.
    QHash<QQuickItem *, QAbstractVideoSurface *> m_outputs;
    QQuickItem *m_pendingItem = nullptr;
    // Has no initialiser, like m_fpsTimer and m_monitor, so the constructor must set it before
    // anything reads it.
    HxVideoSurface *m_surface;
    double m_frameRate = 0.0;
    // Width and height 0, which differs from QSize(), whose sides are -1. Use isEmpty() to cover
    // both; isValid() accepts 0 x 0.
    QSize m_resolution {0, 0};
    QVideoFrame::PixelFormat m_pixelFormat = QVideoFrame::Format_Invalid;
    QCamera::State m_state = QCamera::UnloadedState;
    QCamera::Status m_status = QCamera::UnavailableStatus;
    int m_frameCount = 0;
    QTimer *m_fpsTimer;
    QList<QVideoFrame::PixelFormat> m_pixelFormats;
    QList<QSize> m_resolutions;
    QList<double> m_frameRates;
    HxCameraMonitor *m_monitor;
    bool m_usingCameraLost = false;
    // The pointers behind cameraList(); a holder of that copy sees changes to an entry but not
    // additions to this list.
    QList<HxCameraDeviceInfo *> m_cameras;
    QString m_defaultCameraId;
    QString m_selectedCameraId;
    QString m_playingCameraId;
    QTimer *m_refreshTimer = nullptr;
    bool m_isRunning = false;
    bool m_lastDefaultParam = false;
};
