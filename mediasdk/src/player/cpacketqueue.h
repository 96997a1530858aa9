#ifndef CPACKETQUEUE_H
#define CPACKETQUEUE_H

#include "ffmpegptr.h"

#include <list>
#include <mutex>

// A FIFO of demultiplexed packets between a read thread and a decode
// thread. Nodes own the packets' reference-counted data.
class CPacketQueue
{
public:
    CPacketQueue() = default;
    CPacketQueue(const CPacketQueue &) = delete;
    CPacketQueue &operator=(const CPacketQueue &) = delete;
    virtual ~CPacketQueue();

    // Takes over the packet's reference (the caller's packet is left
    // blank); returns the new count.
    int push(AVPacket *packet);
    // Moves the front packet into `packet` (which must be blank); returns
    // the count left, or -1 when the queue was empty.
    int pop(AVPacket *packet);
    int count() const;
    int bytes() const;
    void clear();

private:
    mutable std::mutex m_lock;
    std::list<AVPacket *> m_packets;
    int m_count = 0;
    int m_bytes = 0;
};

#endif // CPACKETQUEUE_H
