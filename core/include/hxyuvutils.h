#pragma once

#include "mivonlivecore_export.h"

#include <QByteArray>
#include <QtGlobal>

class QImage;

// RGB to YUV with 16-bit fixed-point BT.601 full-range coefficients. Width and
// height must be even. Chroma is point-sampled, not averaged: 4:2:0 takes it
// from the bottom-right pixel of each 2x2 block, 4:2:2 planar from the right
// pixel of each pair, and 4:2:2 interleaved takes U from the left and V from
// the right pixel of each pair.
//
// The raw forms read tightly packed rows (width * 4 or width * 3 bytes) and
// write into dst, which must have room for the layout's size:
//   420p  I420: Y plane, U plane, V plane          width * height * 3 / 2
//   420i  NV12: Y plane, interleaved U,V pairs     width * height * 3 / 2
//   422p  Y plane, U plane, V plane                width * height * 2
//   422i  UYVY                                     width * height * 2
// Argb32 is QImage::Format_ARGB32 (B, G, R, A in memory), composed over black;
// Argb32Premultiplied is the same bytes with alpha ignored; Rgb888 is R, G, B.
namespace HxYuvUtils {

MIVONLIVECORE_EXPORT int yuv420Size(const QImage &image);
MIVONLIVECORE_EXPORT int yuv422Size(const QImage &image);

MIVONLIVECORE_EXPORT bool yuv420pFromArgb32(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv420pFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv420pFromRgb888(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv420iFromArgb32(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv420iFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv420iFromRgb888(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv422pFromArgb32(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv422pFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv422pFromRgb888(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv422iFromArgb32(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv422iFromArgb32Premultiplied(uchar *dst, const uchar *src, int width, int height);
MIVONLIVECORE_EXPORT bool yuv422iFromRgb888(uchar *dst, const uchar *src, int width, int height);

// Images in ARGB32, ARGB32_Premultiplied or RGB888 are read in place (rows by
// their bytes per line); any other format goes through RGB888 first. The
// array is resized to the layout's size. A null image or an odd size fails.
MIVONLIVECORE_EXPORT bool yuv420pFromRgb(QByteArray &out, const QImage &image);
MIVONLIVECORE_EXPORT bool yuv420iFromRgb(QByteArray &out, const QImage &image);
MIVONLIVECORE_EXPORT bool yuv422pFromRgb(QByteArray &out, const QImage &image);
MIVONLIVECORE_EXPORT bool yuv422iFromRgb(QByteArray &out, const QImage &image);
MIVONLIVECORE_EXPORT QByteArray yuv420pFromRgb(const QImage &image);
MIVONLIVECORE_EXPORT QByteArray yuv420iFromRgb(const QImage &image);
MIVONLIVECORE_EXPORT QByteArray yuv422pFromRgb(const QImage &image);
MIVONLIVECORE_EXPORT QByteArray yuv422iFromRgb(const QImage &image);

} // namespace HxYuvUtils
