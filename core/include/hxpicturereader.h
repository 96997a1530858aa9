#pragma once

#include "mivonlivecore_export.h"

#include <QImage>
#include <QSize>
#include <QString>

// Pictures that come from outside (a chat member names one, a download
// brings it): a file of a few hundred KB can declare 20000x20000 pixels, and
// decoding it whole takes gigabytes and seconds. Such pictures are read
// through here: the size is taken from the header first, a picture of more
// than hxMaxPicturePixels is refused unread, and one larger than `fitInto`
// is scaled down while it is decoded (the format's own scaled read where it
// has one, as PNG and JPEG do), its aspect kept. Nothing is ever scaled up.
//
// Where a format has no scaled read, the whole picture is decoded first and
// converted for smooth scaling: up to about 8 bytes a pixel while it lasts,
// so a caller that only shows small pictures passes a smaller maxPixels.
//
// Any thread; nothing is shared.

// About a 24-megapixel photograph.
constexpr qint64 hxMaxPicturePixels = 25 * 1000 * 1000;

// The size hxReadPicture() gives for a picture that declares `declared`
// pixels, or an invalid size when it refuses it.
MIVONLIVECORE_EXPORT QSize hxBoundedPictureSize(const QSize &declared, const QSize &fitInto,
                                                qint64 maxPixels = hxMaxPicturePixels);
// The file's declared size, from its header only (invalid when it is none).
MIVONLIVECORE_EXPORT QSize hxPictureFileSize(const QString &path);
// A null image when the file is no picture, is refused, or does not decode.
MIVONLIVECORE_EXPORT QImage hxReadPicture(const QString &path, const QSize &fitInto,
                                          qint64 maxPixels = hxMaxPicturePixels,
                                          QString *errorString = nullptr);
