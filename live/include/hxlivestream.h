#pragma once

#include "hxmediaobject.h"

#include <QSize>
#include <QUrl>

class HxLiveStreamPrivate;
class QAbstractVideoSurface;

// The base of the live streams: a URL, a picture size, a volume, a status,
// the measured frame rate, the "running" flag, and optionally a video
// surface (a QML VideoOutput's) on which the stream's pictures are shown.
class MIVONLIVE_EXPORT HxLiveStream : public HxMediaObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ surface WRITE setSurface)
    Q_PROPERTY(QSize resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(int fps READ fps NOTIFY fpsChanged)

public:
    enum Status {
        Stopped = 0,
        Starting = 1,
        Playing = 2,
    };
    Q_ENUM(Status)

    ~HxLiveStream() override;

    bool isActive() const;
    void setActive(bool active);

    // A new URL is used from the next start on.
    QUrl url() const;
    void setUrl(const QUrl &url);

    Status status() const;

    QAbstractVideoSurface *surface() const;
    void setSurface(QAbstractVideoSurface *surface);

    // Changing it on an active stream stops the stream at once and starts it
    // again a second later.
    QSize resolution() const;
    void setResolution(const QSize &resolution);

    bool isRunning() const;

    int volume() const;
    void setVolume(int volume);

    int fps() const;
    void setFps(int fps);

    bool event(QEvent *event) override;

Q_SIGNALS:
    void activeChanged();
    void urlChanged();
    void statusChanged();
    void resolutionChanged();
    void runningChanged(bool yes);
    void volumeChanged();
    void fpsChanged(int fps);

protected:
    HxLiveStream(HxLiveStreamPrivate &d, QObject *parent);

    void setStatus(Status status);
    void setRunning(bool running);

    virtual bool _q_start() = 0;
    virtual void _q_stop() = 0;
    virtual void onVolumeChanged();

private:
    Q_DECLARE_PRIVATE(HxLiveStream)
    Q_DISABLE_COPY(HxLiveStream)
};
