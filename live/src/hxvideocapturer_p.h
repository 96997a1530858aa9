#pragma once

#include "hxmediasource_p.h"
#include "hxvideocapturer.h"

#include <hxshadereffectsource.h>

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSharedMemory>

#include <memory>

class HxVideoCapturerPrivate : public HxMediaSourcePrivate
{
    Q_DECLARE_PUBLIC(HxVideoCapturer)

public:
    HxVideoCapturerPrivate();

    void updateContentsSize();
    int grabInterval() const;
    void grabTick();
    void saveSnapshot(const QImage &image, const QDateTime &now);
    void attachBlock();
    // True when the picture is in the block.
    bool writeBlock(const QImage &picture);

    // The items belong to the QML scene and may go at any time.
    QPointer<QQuickItem> sourceItem;
    QPointer<QQuickItem> mirrorItem;
    int timerId = 0;
    int interval = 50;
    QPointer<HxShaderEffectSource> effectSource;
    qint64 lastGrab = 0;
    // The newest picture, kept for a block that comes later and for the
    // snapshot while the picture stays the same.
    QImage grabbedImage;
    bool written = false;
    qint64 lastWriteAttempt = 0;
    double contentsWidth = 0;
    double contentsHeight = 0;
    QSize resolution = QSize(-1, -1);
    QString memoryName;
    std::shared_ptr<QSharedMemory> block;
    QDateTime lastSnapshotTime;
    QString snapshotPath;
    QMetaObject::Connection sourceWidthConnection;
    QMetaObject::Connection sourceHeightConnection;
};
