#pragma once

#include "hxfileplayer_p.h"
#include "hxframering_p.h"
#include "hxvideoplayer.h"

#include <QAbstractVideoSurface>
#include <QAtomicPointer>
#include <QPointer>
#include <QSharedMemory>

#include <memory>
#include <mutex>

// The decoded pictures as named frame blocks that a memory source in another
// process can show: a 20-byte header (counter, pixel format, width, height,
// payload size) and one I420 picture. Written on the SDK's decoding thread,
// opened and closed on the player's thread.
class HxVideoFrameBlock
{
public:
    HxVideoFrameBlock() = default;
    ~HxVideoFrameBlock();

    // Frames written after open() and before close() reach a block.
    void open();
    // Lets the block go; the name is no longer current.
    void close();
    // Copies one picture into the block, first making a block of that size
    // under a new name when there is none or the size changed. Returns that
    // new name, or an empty string when the name stays.
    QString write(const char *data, int width, int height);
    bool isCurrent(const QString &name);

private:
    void detach();
    bool make(int width, int height);

    std::mutex m_mutex;
    bool m_open = false;
    std::unique_ptr<QSharedMemory> m_block;
    QSize m_size;
    qint32 m_counter = 0;
};

class HxVideoPlayerPrivate : public HxFilePlayerPrivate
{
    Q_DECLARE_PUBLIC(HxVideoPlayer)

public:
    HxVideoPlayerPrivate();
    ~HxVideoPlayerPrivate() override;

    // Decoded pictures and played PCM of the SDK's file player; run on its
    // threads.
    static int videoCallback(void *handle, const char *data, int width, int height, long long pts,
                             void *user);
    static int audioCallback(void *handle, const short *pcm, int count, long long pts, void *user);

    void presentDecoded(const char *data, int width, int height);
    // On the player's thread: `name` becomes the memory name unless the
    // block has been let go or replaced since it was made.
    void announceBlock(const QString &name);
    // Lets the block go and empties the memory name.
    void closeBlock();
    // On the player's thread: shows `posted`, a frame an event carried, or
    // else the newest picture of the ring.
    void showNewest(const QVideoFrame &posted);
    // As the player's thread sees it: cleared when the surface is destroyed.
    QPointer<QAbstractVideoSurface> surface;
    QAtomicPointer<QAbstractVideoSurface> hasSurface;
    HxFrameRing ring;
    QString memoryName;
    HxVideoFrameBlock frameBlock;
};
