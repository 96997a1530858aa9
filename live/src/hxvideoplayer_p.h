#pragma once

#include "hxfileplayer_p.h"
#include "hxframering_p.h"
#include "hxvideoplayer.h"

#include <QAbstractVideoSurface>
#include <QAtomicPointer>
#include <QPointer>

class HxVideoPlayerPrivate : public HxFilePlayerPrivate
{
    Q_DECLARE_PUBLIC(HxVideoPlayer)

public:
    HxVideoPlayerPrivate();
    ~HxVideoPlayerPrivate() override;

    // Decoded pictures and played PCM of the SDK's file player; run on its
    // threads.
    static int videoCallback(void *handle, const char *data, int width, int height, long long pts,
                             void *user);
    static int audioCallback(void *handle, const short *pcm, int count, long long pts, void *user);

    void presentDecoded(const char *data, int width, int height);
    // On the player's thread: shows `posted`, a frame an event carried, or
    // else the newest picture of the ring.
    void showNewest(const QVideoFrame &posted);
    // As the player's thread sees it: cleared when the surface is destroyed.
    QPointer<QAbstractVideoSurface> surface;
    QAtomicPointer<QAbstractVideoSurface> hasSurface;
    HxFrameRing ring;
    QString memoryName;
};
