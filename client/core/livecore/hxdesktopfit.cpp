/*
 * Computes which screen area to grab and where it lands in the picture, without touching pixels.
 */
#include "hxdesktopfit.h"

namespace {

// a * b in int, divided by c in double precision, truncated toward zero.
int scaled(int a, int b, int c)
{
    return int(double(a * b) / double(c));
}

QRect fitWidth(int w, int h, int W, int H)
{
    // For 1920 x 1000 into 1280 x 720 this gives 666 (from 666.67), and the picture starts at y =
    // 27.
    const int height = scaled(W, h, w);
    return QRect(0, (H - height) / 2, W, height);
}

QRect fitHeight(int w, int h, int W, int H)
{
    const int width = scaled(H, w, h);
    return QRect((W - width) / 2, 0, width, H);
}

} // namespace

QRect HxDesktopFit::sourceArea(const QRect &windowRect)
{
    const int left = windowRect.x(), top = windowRect.y();
    const int right = left + windowRect.width(), bottom = top + windowRect.height();
    // A window of 16 pixels or less on a side gives an empty area, which destination() answers
    // with a null rectangle.
    return QRect(left + 8, top + 8, right - left - 16, bottom - top - 16);
}

QRect HxDesktopFit::destination(const QSize &area, const QSize &target)
{
    const int w = area.width(), h = area.height();
    const int W = target.width(), H = target.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QRect();
    // An area relatively wider than the target is limited by its width, otherwise by its height.
    if ((w > W && h > H) || (w < W && h < H))
        return double(w) / h > double(W) / H ? fitWidth(w, h, W, H) : fitHeight(w, h, W, H);
    if (w > W && h <= H)
        return fitWidth(w, h, W, H);
    if (w <= W && h > H)
        return fitHeight(w, h, W, H);
    return QRect(0, 0, w, h);
}
