/*
 * Turns a window's screen area into one I420 frame: grab, scale into a black 32-bit picture,
 * convert. captureIfDue() puts pacing in front of capture().
 */
#include "hxdesktopcapture.h"

#include "hxdesktopfit.h"

#include <hxvideocapturer.h>
#include <hxx11window.h>

#include <libyuv.h>

#include <cstring>

bool HxDesktopCapture::capture(quint32 window, const QSize &resolution, QByteArray &i420)
{
    const int W = resolution.width(), H = resolution.height();
    QRect rect;
    // W | H has its lowest bit set when either side is odd. The caller sizes the buffer
    // beforehand: 1280 x 720 needs 1382400 bytes.
    if (W <= 0 || H <= 0 || (W | H) & 1 || i420.size() != W * H * 3 / 2
        || !HxX11Window::windowRect(window, &rect))
        return false;
    const QRect area = HxDesktopFit::sourceArea(rect);
    const QRect target = HxDesktopFit::destination(area.size(), resolution);
    if (target.isEmpty())
        return false;
    // Always 32-bit, whatever depth the screen has: the converter reads
    // 4 bytes a pixel.
    const QImage grabbed = HxX11Window::grabScreen(area);
    if (grabbed.isNull())
        return false;
    m_pixels.resize(W * H * 4);
    // Clears the previous picture, which would otherwise show in the bars beside the scaled area.
    std::memset(m_pixels.data(), 0, size_t(m_pixels.size()));
    auto *pixels = reinterpret_cast<uint8_t *>(m_pixels.data());
    // Writing starts at the target's corner but steps by the full row, so x = 160, y = 0 begins
    // 640 bytes in.
    libyuv::ARGBScale(grabbed.constBits(), grabbed.bytesPerLine(), grabbed.width(), grabbed.height(),
                      pixels + (target.y() * W + target.x()) * 4, W * 4, target.width(), target.height(),
                      libyuv::kFilterBilinear);
    int size = 0;
    return HxVideoCapturer::rgb2yuv420(pixels, W, H, 0, i420.data(), W, H, size) == 0;
}

bool HxDesktopCapture::captureIfDue(quint32 window, const QSize &resolution, QByteArray &i420, int intervalMs)
{
    // With a 30 ms interval, a grab is due from 25 ms on.
    if (m_lastGrab.isValid() && m_lastGrab.elapsed() < intervalMs - 5)
        return false;
    // Paced from the start of a grab, so its own time does not stretch the
    // interval.
    QElapsedTimer started;
    started.start();
    if (!capture(window, resolution, i420))
        return false;
    // Set only on success, so a failed grab is retried on the next call.
    m_lastGrab = started;
    return true;
}

void HxDesktopCapture::restart()
{
    m_lastGrab.invalidate();
}
