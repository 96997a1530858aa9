#pragma once

#include <QSize>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <type_traits>

// The push frame block: the picture of the live view that the ready process
// renders and the live core converts and pushes. The core process makes the
// block, the capturer writes it and the live core reads it, each under the
// block's lock:
//
//   bytes 0..31   the header below, four 64-bit fields
//   bytes 32..    width * height pixels of 4 bytes, rows without padding
//
// A block has width * height * 4 bytes of pixels and 1024 bytes more, of
// which the header takes the first 32; the rest is spare. Its name tells the
// picture size it was made for: "push_<w>x<h>_<8 hex digits>" ("pull_" for
// the pull block, which has the same form).
namespace HxPushFrame {

struct Header
{
    // When the picture was grabbed, in milliseconds; a new stamp is a new
    // picture.
    qint64 stamp;
    // The QImage::Format of the pixels; RgbaFormat is R, G, B, A, anything
    // else B, G, R, A.
    qint64 format;
    qint64 width;
    qint64 height;
};
static_assert(std::is_trivially_copyable<Header>::value && sizeof(Header) == 32,
              "the header is four 64-bit fields");

constexpr qint64 HeaderBytes = sizeof(Header);
// The block's bytes beyond its pixels: the header and spare room.
constexpr qint64 ExtraBytes = 1024;
constexpr qint64 SpareBytes = ExtraBytes - HeaderBytes;
// QImage::Format_RGBA8888_Premultiplied.
constexpr qint64 RgbaFormat = 18;

// The bytes of a block for pictures of `size`.
inline qint64 blockBytes(const QSize &size)
{
    return qint64(size.width()) * size.height() * 4 + ExtraBytes;
}

// "push_<w>x<h>" ("pull_..." for kind "pull"): what the name of a block for
// pictures of `size` begins with. A writer writes a picture only into a
// block whose name begins with the picture's own size, so that a block is
// never written beyond its end.
inline QString namePrefix(const QSize &size, const char *kind = "push")
{
    return QStringLiteral("%1_%2x%3").arg(QLatin1String(kind)).arg(size.width()).arg(size.height());
}

// A fresh name for a block of `size`: the prefix, "_" and 8 lower-case hex
// digits of the hash of a new UUID.
inline QString newName(const QSize &size, const char *kind = "push")
{
    return QStringLiteral("%1_%2")
        .arg(namePrefix(size, kind))
        .arg(qHash(QUuid::createUuid(), 0), 8, 16, QLatin1Char('0'));
}

} // namespace HxPushFrame
