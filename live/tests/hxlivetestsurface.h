/*
 * Stands in for a display: start() records the format, and each present() overwrites what was kept
 * of the previous frame while the counters grow. A test then reads the public fields directly.
 */
#pragma once

#include <QAbstractVideoSurface>
#include <QByteArray>
#include <QThread>
#include <QVideoSurfaceFormat>

// A video surface that keeps what it is shown: how many frames, their size
// and format, the bytes of the last one, and the thread that presented them.
class HxLiveTestSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    using QAbstractVideoSurface::QAbstractVideoSurface;

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        // Frames must lie in plain memory, as present() maps them to read their bytes.
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_YUV420P};
    }

    bool start(const QVideoSurfaceFormat &format) override
    {
        ++starts;
        startedFormat = format;
        return QAbstractVideoSurface::start(format);
    }

    bool present(const QVideoFrame &frame) override
    {
        ++frames;
        lastSize = frame.size();
        lastFormat = frame.pixelFormat();
        lastThread = QThread::currentThread();
        // map() is not const, so it needs a copy, which shares the frame's buffer. The bytes are
        // deep-copied before unmap() ends access to them; if mapping fails, lastBytes keeps its
        // earlier value.
        QVideoFrame copy(frame);
        if (copy.map(QAbstractVideoBuffer::ReadOnly)) {
            lastBytes = QByteArray(reinterpret_cast<const char *>(copy.bits()), copy.mappedBytes());
            lastBytesPerLine = copy.bytesPerLine();
            copy.unmap();
        }
        return true;
    }

    int starts = 0;
    int frames = 0;
    QVideoSurfaceFormat startedFormat;
    QSize lastSize;
    QVideoFrame::PixelFormat lastFormat = QVideoFrame::Format_Invalid;
    QByteArray lastBytes;
    int lastBytesPerLine = 0;
    QThread *lastThread = nullptr;
};
