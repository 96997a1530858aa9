/*
 * A video surface that draws nothing: frames given to present() leave through processFrame.
 */
#pragma once

#include "mivonaudio_export.h"

#include <QAbstractVideoSurface>
#include <QImage>
#include <QVideoSurfaceFormat>

// The camera's own viewfinder: takes every format and hands each frame on.
class MIVONAUDIO_EXPORT HxVideoSurface : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    using QAbstractVideoSurface::QAbstractVideoSurface;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType) const override;
    // Accepts even formats that supportedPixelFormats() does not list, which is why
    // nearestFormat() can return its argument unchanged.
    bool isFormatSupported(const QVideoSurfaceFormat &) const override { return true; }
    QVideoSurfaceFormat nearestFormat(const QVideoSurfaceFormat &format) const override { return format; }
    bool present(const QVideoFrame &frame) override;

Q_SIGNALS:
    void frameAvailable(QImage frame);
    void processFrame(QVideoFrame frame);
};
