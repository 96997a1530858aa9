#ifndef CFRAMEBLOCKS_H
#define CFRAMEBLOCKS_H

#include "frameitem.h"

#include <mutex>
#include <vector>

// Picture blocks that a play thread has finished with, kept for the decode
// thread's next pictures. A fresh block of a 720p picture is 1.4 MB that
// the allocator hands back to the system when it is freed, so every
// picture would fault in its pages again while it is packed.
//
// The blocks are plain malloc blocks: a frame may still be freed with
// FrameItem::freeData (a cleared queue does), it is then not kept.
class CFrameBlocks
{
public:
    // A few more than a decoded queue, the frame in hand and the one being
    // made.
    static constexpr size_t MaxKept = 8;

    CFrameBlocks() = default;
    CFrameBlocks(const CFrameBlocks &) = delete;
    CFrameBlocks &operator=(const CFrameBlocks &) = delete;
    ~CFrameBlocks() { clear(); }

    // A block of exactly `bytes` for the item, kept or new; false when
    // memory runs out. Kept blocks of another size are freed.
    bool allocate(FrameItem &item, int bytes);
    // Takes the item's data back (the item is left without data).
    void recycle(FrameItem &item);
    void clear();

private:
    struct Block
    {
        uint8_t *data;
        int size;
    };
    std::mutex m_lock;
    std::vector<Block> m_kept;
};

#endif // CFRAMEBLOCKS_H
