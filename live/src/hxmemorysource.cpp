/*
 * Polls a shared memory block for video frames and shows new ones on a video surface. Setting the
 * memory name attaches to the block for reading and starts a timer. Each tick locks the block,
 * checks its header, puts the payload into the frame ring, unlocks and then presents the frame.
 * The counter in the header tells a new frame from one already taken.
 */
#include "hxmemorysource.h"
#include "hxmemorysource_p.h"

#include "hxplayerframeformat.h"

#include <QLoggingCategory>
#include <QVideoSurfaceFormat>

#include <cstring>

Q_LOGGING_CATEGORY(lcMemorySource, "Hx.MemorySource")

namespace {

using FrameHeader = HxPlayerFrame::Header;

// The fewest payload bytes a frame of that format needs with width bytes per
// line, so that a surface never reads past the frame's buffer.
qint64 leastPayload(int pixelFormat, int width, int height)
{
    // Multiplied as qint64, because 65536 by 65536 would overflow an int.
    const qint64 luma = qint64(width) * height;
    switch (pixelFormat) {
    case QVideoFrame::Format_YUV420P:
    case QVideoFrame::Format_YV12:
    case QVideoFrame::Format_NV12:
    case QVideoFrame::Format_NV21:
    case QVideoFrame::Format_IMC1:
    case QVideoFrame::Format_IMC2:
    case QVideoFrame::Format_IMC3:
    case QVideoFrame::Format_IMC4:
        // These formats have one full luma plane and two chroma planes of a quarter of its size:
        // 640 by 480 needs 307200 * 3 / 2 = 460800 bytes.
        return luma * 3 / 2;
    default:
        return luma;
    }
}

} // namespace

HxMemorySourcePrivate::HxMemorySourcePrivate(HxMemorySource *q)
    : q_ptr(q)
{
}

void HxMemorySourcePrivate::detach()
{
    if (!block)
        return;
    block->detach();
    block.reset();
}

HxMemorySource::HxMemorySource(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxMemorySourcePrivate(this))
{
    Q_D(HxMemorySource);
    d->syncTimer = new QTimer(this);
    // About 25 looks a second; a frame that is overwritten between two ticks is not shown.
    d->syncTimer->setInterval(40);
    connect(d->syncTimer, &QTimer::timeout, this, &HxMemorySource::sync);
}

HxMemorySource::~HxMemorySource()
{
    Q_D(HxMemorySource);
    d->syncTimer->stop();
    d->detach();
}

QAbstractVideoSurface *HxMemorySource::surface() const
{
    Q_D(const HxMemorySource);
    return d->surface.data();
}

void HxMemorySource::setSurface(QAbstractVideoSurface *surface)
{
    Q_D(HxMemorySource);
    if (d->surface == surface)
        return;
    // The pointer turns null when the surface is destroyed, so only a living surface is stopped.
    if (d->surface && d->surface->isActive())
        d->surface->stop();
    d->surface = surface;
}

QString HxMemorySource::memoryName() const
{
    Q_D(const HxMemorySource);
    return d->memoryName;
}

void HxMemorySource::setMemoryName(const QString &name)
{
    Q_D(HxMemorySource);
    if (d->memoryName == name)
        return;
    d->memoryName = name;
    Q_EMIT memoryNameChanged();
    // The old block is let go entirely before the new name is tried. An empty name or a failed
    // attach therefore leaves the source idle until another name is set.
    d->syncTimer->stop();
    d->detach();
    d->ring.clear();
    if (name.isEmpty())
        return;
    auto memory = std::make_shared<QSharedMemory>(name);
    if (!memory->attach(QSharedMemory::ReadOnly)) {
        qCCritical(lcMemorySource, "attach memory failed: %s", qPrintable(name));
        return;
    }
    // The new block has a count of its own, so its first frame must not be compared with the
    // counter of the old one.
    d->lastFrameCounter = 0;
    d->block = std::move(memory);
    d->syncTimer->start();
}

void HxMemorySource::sync()
{
    Q_D(HxMemorySource);
    if (!d->block || !d->block->lock())
        return;
    FrameHeader header {};
    const qint64 blockSize = d->block->size();
    const auto *block = static_cast<const char *>(d->block->constData());
    if (blockSize < qint64(sizeof(header))) {
        d->block->unlock();
        return;
    }
    // Copied out, so that the fields can be read whatever the alignment of the block.
    std::memcpy(&header, block, sizeof(header));
    // 0 is the counter of a block that has no frame yet.
    const bool fresh = header.counter != 0 && header.counter != d->lastFrameCounter;
    // The header was written elsewhere, so its sizes are checked against the block before the
    // payload is touched. A 640 by 480 YUV420P frame passes only with a payload of at least 460800
    // bytes that also fits behind the header.
    const bool fits = header.payloadSize > 0 && qint64(sizeof(header)) + header.payloadSize <= blockSize
        && header.width > 0 && header.height > 0
        && header.payloadSize >= leastPayload(header.pixelFormat, header.width, header.height);
    if (!fresh || !fits) {
        d->block->unlock();
        return;
    }
    const auto format = QVideoFrame::PixelFormat(header.pixelFormat);
    const HxFrameRing::Put put = d->ring.put(block + sizeof(header), header.payloadSize,
                                             QSize(header.width, header.height), header.width, format);
    // Unlocked before presenting, so that a writer need not wait for the surface.
    d->block->unlock();
    // The counter is left alone for a dropped frame, so the next tick tries it again if it is
    // still in the block.
    if (put == HxFrameRing::Put::Dropped)
        return;
    d->lastFrameCounter = header.counter;
    const QVideoFrame frame = d->ring.take();
    if (!HxFrameRing::present(d->surface.data(), frame))
        qCCritical(lcMemorySource, "unsupported format: %d", header.pixelFormat);
}
