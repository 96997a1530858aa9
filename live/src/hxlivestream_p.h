#pragma once

#include "hxframering_p.h"
#include "hxlivestream.h"
#include "hxmediaobject_p.h"

#include <QAbstractVideoSurface>
#include <QAtomicPointer>
#include <QPointer>

class MIVONLIVE_EXPORT HxLiveStreamPrivate : public HxMediaObjectPrivate
{
    Q_DECLARE_PUBLIC(HxLiveStream)

public:
    HxLiveStreamPrivate();
    ~HxLiveStreamPrivate() override;

    // The video-frame callback the streams register with the SDK; `user` is
    // the stream's registry token. Runs on an SDK thread.
    static int captureVideoYuv(void *handle, const char *data, int width, int height, long long pts,
                               void *user);

    // Copies one SDK picture into the ring and tells the stream's thread.
    void presentCaptured(const char *data, int width, int height);
    // On the stream's thread: shows `posted`, a frame an event carried, or
    // else the newest picture of the ring.
    void showNewest(const QVideoFrame &posted);
    void stopSurface();

    bool active = false;
    QUrl url;
    HxLiveStream::Status status = HxLiveStream::Stopped;
    // The surface as the stream's thread sees it: cleared when the surface is
    // destroyed, whoever owns it. The SDK threads only ask whether there is
    // one, through `hasSurface`.
    QPointer<QAbstractVideoSurface> surface;
    QAtomicPointer<QAbstractVideoSurface> hasSurface;
    HxFrameRing ring;
    QSize resolution = QSize(-1, -1);
    bool running = false;
    int volume = 100;
    int fps = 0;
    // A resolution change restarts an active stream a second later, unless
    // the stream is switched meanwhile.
    quint64 restartGeneration = 0;
};
