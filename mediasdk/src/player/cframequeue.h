#ifndef CFRAMEQUEUE_H
#define CFRAMEQUEUE_H

#include "frameitem.h"

#include <list>
#include <mutex>

// A FIFO of decoded frames between a decode thread and a play thread.
class CFrameQueue
{
public:
    CFrameQueue() = default;
    CFrameQueue(const CFrameQueue &) = delete;
    CFrameQueue &operator=(const CFrameQueue &) = delete;
    ~CFrameQueue();

    // Takes over the item's data; returns the new count.
    int push(const FrameItem &item);
    // Hands the front item and its data over; false when empty.
    bool pop(FrameItem &item);
    int count() const;
    // Frees every item's data.
    void clear();

private:
    mutable std::mutex m_lock;
    std::list<FrameItem> m_items;
    int m_count = 0;
};

#endif // CFRAMEQUEUE_H
