#pragma once

#include "hxshadereffectsource.h"

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

class QSGLayer;

// What the render thread hands to the GUI thread. The render thread holds it
// through the layer's connection, so it outlives an item destroyed while a
// frame is still being rendered.
struct HxGrabExchange
{
    // Read back on the render thread, with the scene graph's context current,
    // right after the layer rendered (or kept) the source item's picture.
    void readBack(QSGLayer *layer);

    std::atomic<int> interval {0};

    // Render thread only.
    bool mirrorHorizontally = false;
    bool mirrorVertically = false;
    qint64 lastReadBack = 0;
    qint64 lastStamp = 0;

    QMutex lock;
    QImage pending;
    qint64 pendingTime = 0;
};

class HxShaderEffectSourcePrivate
{
public:
    // GUI thread: the newest read-back picture becomes the current one.
    void takePending() const;

    const std::shared_ptr<HxGrabExchange> exchange = std::make_shared<HxGrabExchange>();

    // GUI thread.
    int interval = 0;
    QTimer pacer;
    mutable QImage current;
    mutable qint64 currentTime = 0;

    // Render thread, while the GUI thread waits for the sync.
    QPointer<QSGLayer> watchedLayer;
};
