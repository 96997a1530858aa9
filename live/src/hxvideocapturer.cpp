#include "hxvideocapturer.h"
#include "hxvideocapturer_p.h"

#include "hxpushstream_p.h"

#include <hxpushframeformat.h>

#include <mediasdk.h>
#include <mvstandardpaths.h>

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QTimerEvent>

#include <cstring>

Q_LOGGING_CATEGORY(lcVideoCapturer, "Hx.VideoCapturer")

HxVideoCapturerPrivate::HxVideoCapturerPrivate()
    : lastSnapshotTime(QDateTime::currentDateTime())
    // The argument-free form makes sure that the folder exists.
    , snapshotPath(
          QDir(MvStandardPaths::tempPath())
              .filePath(QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".jpg")))
{
}

void HxVideoCapturerPrivate::updateContentsSize()
{
    Q_Q(HxVideoCapturer);
    if (!sourceItem || !resolution.isValid() || resolution.isEmpty() || sourceItem->height() <= 0)
        return;
    const double fitted = double(resolution.width()) / double(resolution.height());
    const double aspect = sourceItem->width() / sourceItem->height();
    double width = 0;
    double height = 0;
    if (aspect > fitted) {
        width = resolution.width();
        height = resolution.width() / aspect;
    } else {
        width = resolution.height() * aspect;
        height = resolution.height();
    }
    if (!qFuzzyCompare(contentsWidth, width)) {
        contentsWidth = width;
        Q_EMIT q->contentsWidthChanged();
    }
    if (!qFuzzyCompare(contentsHeight, height)) {
        contentsHeight = height;
        Q_EMIT q->contentsHeightChanged();
    }
}

int HxVideoCapturerPrivate::grabInterval() const
{
    // No more pictures than the push encodes: a push resolution grabs at its
    // frame rate, any other size at the interval asked for.
    const HxPushEncoding encoding = hxPushEncoding(resolution);
    if (encoding.bitRate > 0 && encoding.frameRate > 0)
        return qMax(25, 1000 / encoding.frameRate);
    return interval;
}

void HxVideoCapturerPrivate::grabTick()
{
    HxShaderEffectSource *effect = effectSource.data();
    if (!effect || !effect->window() || !effect->window()->isVisible())
        return;
    // The effect source grabs by itself whenever the picture changed, at most
    // at the grab interval; asking it for more would render the whole window
    // again for a picture that is the same. While nothing changes the block
    // keeps the last picture, which the live core hands to the encoder again.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 grabbed = effect->lastGrab();
    const bool fresh = grabbed != lastGrab;
    if (fresh) {
        lastGrab = grabbed;
        grabbedImage = effect->material();
        written = false;
    } else if (grabbedImage.isNull()) {
        return;
    }
    // The picture of a page that stays as it is is kept up to date in the
    // snapshot too.
    saveSnapshot(grabbedImage, now);
    // A block that was not there, or another one, still gets the picture
    // that stays, tried again at the grab pace.
    if (written || (!fresh && nowMs - lastWriteAttempt < grabInterval()))
        return;
    lastWriteAttempt = nowMs;
    attachBlock();
    QImage picture = grabbedImage;
    if (picture.size() != resolution)
        picture = grabbedImage.scaled(resolution, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    written = writeBlock(picture);
}

void HxVideoCapturerPrivate::saveSnapshot(const QImage &image, const QDateTime &now)
{
    if (lastSnapshotTime.secsTo(now) <= 25)
        return;
    lastSnapshotTime = now;
    if (!image.save(snapshotPath, "jpg"))
        qWarning("screenshot save error");
}

void HxVideoCapturerPrivate::attachBlock()
{
    if (memoryName.isEmpty() || block)
        return;
    auto memory = std::make_shared<QSharedMemory>(memoryName);
    if (!memory->attach(QSharedMemory::ReadWrite)) {
        qCWarning(lcVideoCapturer, "attach memory failed: %s", qPrintable(memoryName));
        return;
    }
    qCInfo(lcVideoCapturer, "attach memory: %s", qPrintable(memoryName));
    block = std::move(memory);
}

bool HxVideoCapturerPrivate::writeBlock(const QImage &picture)
{
    if (!block || !block->isAttached() || picture.isNull() || picture.depth() != 32)
        return false;
    const int width = picture.width();
    const int height = picture.height();
    // The name tells the size the block was made for; the block's real size
    // is checked as well, so that nothing is ever written past its end.
    const qint64 pixelBytes = qint64(width) * height * 4;
    if (!memoryName.startsWith(HxPushFrame::namePrefix(picture.size()))
        || HxPushFrame::HeaderBytes + pixelBytes > block->size())
        return false;
    if (!block->lock())
        return false;
    auto *target = static_cast<char *>(block->data());
    const HxPushFrame::Header header {lastGrab, qint64(picture.format()), qint64(width), qint64(height)};
    std::memcpy(target, &header, sizeof(header));
    char *pixels = target + HxPushFrame::HeaderBytes;
    const int rowBytes = width * 4;
    if (picture.bytesPerLine() == rowBytes) {
        std::memcpy(pixels, picture.constBits(), size_t(pixelBytes));
    } else {
        for (int row = 0; row < height; ++row)
            std::memcpy(pixels + qint64(row) * rowBytes, picture.constScanLine(row), size_t(rowBytes));
    }
    block->unlock();
    return true;
}

HxVideoCapturer::HxVideoCapturer(QObject *parent)
    : HxMediaSource(*new HxVideoCapturerPrivate, parent)
{
    Q_D(HxVideoCapturer);
    qInfo("screenshot %s", d->snapshotPath.toLocal8Bit().constData());
}

HxVideoCapturer::~HxVideoCapturer()
{
    Q_D(HxVideoCapturer);
    if (d->timerId)
        killTimer(d->timerId);
    if (d->effectSource)
        d->effectSource->setInterval(0);
}

int HxVideoCapturer::interval() const
{
    Q_D(const HxVideoCapturer);
    return d->interval;
}

void HxVideoCapturer::setInterval(int ms)
{
    Q_D(HxVideoCapturer);
    if (ms < 25 || d->interval == ms)
        return;
    d->interval = ms;
    Q_EMIT intervalChanged();
}

QQuickItem *HxVideoCapturer::sourceItem() const
{
    Q_D(const HxVideoCapturer);
    return d->sourceItem.data();
}

void HxVideoCapturer::setSourceItem(QQuickItem *item)
{
    Q_D(HxVideoCapturer);
    if (d->sourceItem == item)
        return;
    disconnect(d->sourceWidthConnection);
    disconnect(d->sourceHeightConnection);
    d->sourceItem = item;
    Q_EMIT sourceItemChanged();
    d->updateContentsSize();
    if (item) {
        d->sourceWidthConnection
            = connect(item, &QQuickItem::widthChanged, this, [d] { d->updateContentsSize(); });
        d->sourceHeightConnection
            = connect(item, &QQuickItem::heightChanged, this, [d] { d->updateContentsSize(); });
    }
}

QQuickItem *HxVideoCapturer::mirrorItem() const
{
    Q_D(const HxVideoCapturer);
    return d->mirrorItem.data();
}

void HxVideoCapturer::setMirrorItem(QQuickItem *item)
{
    Q_D(HxVideoCapturer);
    if (d->mirrorItem == item)
        return;
    d->mirrorItem = item;
    Q_EMIT mirrorItemChanged();
    if (d->effectSource)
        d->effectSource->setInterval(0);
    d->effectSource = qobject_cast<HxShaderEffectSource *>(item);
    if (d->effectSource && isActive())
        d->effectSource->setInterval(d->grabInterval());
}

double HxVideoCapturer::contentsWidth() const
{
    Q_D(const HxVideoCapturer);
    return d->contentsWidth;
}

double HxVideoCapturer::contentsHeight() const
{
    Q_D(const HxVideoCapturer);
    return d->contentsHeight;
}

QSize HxVideoCapturer::resolution() const
{
    Q_D(const HxVideoCapturer);
    return d->resolution;
}

void HxVideoCapturer::setResolution(const QSize &resolution)
{
    Q_D(HxVideoCapturer);
    if (d->resolution == resolution)
        return;
    d->resolution = resolution;
    Q_EMIT resolutionChanged();
    d->updateContentsSize();
    d->written = false;
    if (d->effectSource && isActive())
        d->effectSource->setInterval(d->grabInterval());
}

QString HxVideoCapturer::memoryName() const
{
    Q_D(const HxVideoCapturer);
    return d->memoryName;
}

void HxVideoCapturer::setMemoryName(const QString &name)
{
    Q_D(HxVideoCapturer);
    if (d->memoryName == name)
        return;
    d->memoryName = name;
    Q_EMIT memoryNameChanged();
    d->written = false;
    if (d->block) {
        d->block->detach();
        d->block.reset();
    }
}

int HxVideoCapturer::rgb2yuv420(const void *src, int width, int height, int order, void *dst, int dstWidth,
                                int dstHeight, int &outSize)
{
    return HX_Rgb2Yuv420(static_cast<const unsigned char *>(src), width, height, order,
                         static_cast<unsigned char *>(dst), dstWidth, dstHeight, outSize);
}

bool HxVideoCapturer::_q_start()
{
    Q_D(HxVideoCapturer);
    if (!d->timerId)
        d->timerId = startTimer(10, Qt::CoarseTimer);
    if (d->effectSource) {
        const int interval = d->grabInterval();
        d->effectSource->setInterval(interval);
        qCInfo(lcVideoCapturer, "setInterval: %d %f %f", interval, d->effectSource->width(),
               d->effectSource->height());
    }
    return true;
}

void HxVideoCapturer::_q_stop()
{
    Q_D(HxVideoCapturer);
    if (d->effectSource)
        d->effectSource->setInterval(0);
    if (d->timerId) {
        killTimer(d->timerId);
        d->timerId = 0;
    }
}

void HxVideoCapturer::timerEvent(QTimerEvent *event)
{
    Q_D(HxVideoCapturer);
    if (event->timerId() == d->timerId && d->timerId != 0)
        d->grabTick();
}
