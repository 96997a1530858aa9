#pragma once

#include <QByteArray>
#include <QImage>
#include <QPair>

// The .rkic cache file: a 40-byte little-endian header, then the run records
// of the one or two colours that cover more than a tenth of the picture, then
// literal chunks of the picture's own bytes. Files written by other
// installations must keep reading, so the layout is fixed:
//
//   0 width (int32)  4 height (int32)  8 QImage::Format (5 ARGB32, 13 RGB888)
//  12 colour count  16 rows unpadded (byte)  17 has colour A (byte)
//  20 colour A (B,G,R,A bytes)  24 run count A (int32)  28 has colour B (byte)
//  32 colour B  36 run count B; body: (index, count) uint32 pairs for A, then
//  for B, then chunks (index, byte count n, n bytes) to the end.
namespace rkic {

constexpr int kHeaderSize = 40;
// What the cache takes on and what it reads back: each side at most 65,535
// pixels and at most 64 Mi pixels in all (256 MiB of ARGB32). Larger pictures
// are shown but not cached.
constexpr int kMaxSide = 65535;
constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;

bool isCacheable(const QImage &image);

} // namespace rkic

// The header and the body of the picture's cache file. A null picture gives
// a header of zeros and no body; a picture in another format is converted to
// ARGB32 (with alpha) or RGB888 first.
QPair<QByteArray, QByteArray> imageToRkicData(const QImage &image);

// The picture back, or a null picture for anything that is not a well-formed
// file: a header that is not 40 bytes, a format other than 5 and 13, a side of
// 0 or beyond the cap, a row layout that does not match, run counts the body
// cannot hold, or a run or chunk reaching outside the picture. Nothing is
// ever written outside the picture; pixels no record covers are 0.
QImage rkicDataToImage(const QByteArray &header, const QByteArray &body);
