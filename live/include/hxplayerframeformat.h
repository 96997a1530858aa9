#pragma once

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>

#include <type_traits>

// The video player's frame block: each decoded picture of the live core's
// video player, for a memory source in another process to show. The player
// makes and writes it, the memory source reads it, each under the block's
// lock:
//
//   bytes 0..19   the header below, five 32-bit fields
//   bytes 20..    payloadSize bytes of one picture (I420 from the player)
//
// A block holds exactly one picture of the size it was made for; a picture
// of another size gets a new block under a new name,
// "video_<pid>_<8 hex digits>".
namespace HxPlayerFrame {

struct Header
{
    // Counts the pictures written; 0 marks a block without one yet.
    qint32 counter;
    // The QVideoFrame::PixelFormat of the payload.
    qint32 pixelFormat;
    qint32 width;
    qint32 height;
    qint32 payloadSize;
};
static_assert(std::is_trivially_copyable<Header>::value && sizeof(Header) == 20,
              "the header is five 32-bit fields");

constexpr qint64 HeaderBytes = sizeof(Header);

// The bytes of a block for one I420 picture of width x height.
inline qint64 blockBytes(int width, int height)
{
    return HeaderBytes + qint64(width) * height * 3 / 2;
}

// A fresh block name of this process.
inline QString newName()
{
    return QStringLiteral("video_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace HxPlayerFrame
