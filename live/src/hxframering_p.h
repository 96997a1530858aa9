#pragma once

#include "mivonlive_export.h"

#include <QSize>
#include <QVideoFrame>

#include <memory>

class QAbstractVideoSurface;

// The three pictures between a producer (a media SDK thread, or the memory
// source's timer) and the video surface of a QML VideoOutput.
//
// A picture is copied once, into a slot, and handed to the surface without
// a copy. A surface keeps the frames it was given for a while (a VideoOutput
// until it has drawn the next one, on the render thread), so the producer
// never writes a slot of which a frame is still out: each frame handed out
// holds its slot until its last copy is gone. When the GUI thread falls
// behind, the newest picture replaces the oldest one it has not shown yet;
// with every slot out, the new picture is dropped.
//
// Producer side: `put`, from one thread at a time. Consumer side: `take`,
// from the thread that owns the surface. The slots' storage is kept for the
// next picture of the same size, and reallocated when the size changes.
class MIVONLIVE_EXPORT HxFrameRing
{
public:
    static constexpr int Slots = 3;

    enum class Put {
        Dropped, // every slot is out
        Waiting, // replaced a picture that was waiting; the consumer was already told
        Notify, // the consumer should be told that a picture waits
    };

    HxFrameRing();
    ~HxFrameRing();

    // Copies `bytes` bytes of one picture of `size` (with `bytesPerLine`
    // bytes in a line of its first plane) into a free slot and lets it wait
    // for the consumer.
    Put put(const void *data, int bytes, const QSize &size, int bytesPerLine,
            QVideoFrame::PixelFormat format);
    // Packed I420 of width × height, as the media SDK hands it over.
    Put putI420(const char *data, int width, int height);

    // The picture waiting, or a null frame. Also clears the notice, so that
    // the next `put` asks for one again.
    QVideoFrame take();

    // Drops the waiting picture and the storage of the slots that are not out.
    void clear();

    // The surface is started with the frame's size and format when it is not
    // active; false when it refuses. The frame is presented when it is.
    static bool present(QAbstractVideoSurface *surface, const QVideoFrame &frame);

    struct State;

private:
    std::shared_ptr<State> m_state;
    Q_DISABLE_COPY(HxFrameRing)
};
