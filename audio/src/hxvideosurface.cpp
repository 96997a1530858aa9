/*
 * Offers a fixed list of pixel formats and passes valid frames on through a signal, without
 * converting them.
 */
#include "hxvideosurface_p.h"

QList<QVideoFrame::PixelFormat> HxVideoSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType) const
{
    return {QVideoFrame::Format_YUV420P, QVideoFrame::Format_YV12,   QVideoFrame::Format_NV12,
            QVideoFrame::Format_NV21,    QVideoFrame::Format_UYVY,   QVideoFrame::Format_YUYV,
            QVideoFrame::Format_RGB32,   QVideoFrame::Format_ARGB32, QVideoFrame::Format_BGR32,
            QVideoFrame::Format_BGRA32,  QVideoFrame::Format_RGB565};
}

bool HxVideoSurface::present(const QVideoFrame &frame)
{
    // False tells the producer that the frame was not taken; no signal goes out.
    if (!frame.isValid())
        return false;
    Q_EMIT processFrame(frame);
    return true;
}
