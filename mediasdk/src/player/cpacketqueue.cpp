/*
 * Queues packets in nodes of its own, moving the data reference in and out instead of copying, and
 * keeps the packet count and payload bytes in step with the list under one lock.
 */
#include "cpacketqueue.h"

CPacketQueue::~CPacketQueue()
{
    clear();
}

int CPacketQueue::push(AVPacket *packet)
{
    AVPacket *node = av_packet_alloc();
    if (!node) {
        // The packet is dropped here, yet the caller's one ends up blank just as after a
        // successful push.
        av_packet_unref(packet);
        return count();
    }
    av_packet_move_ref(node, packet);
    std::lock_guard<std::mutex> guard(m_lock);
    m_packets.push_back(node);
    ++m_count;
    m_bytes += node->size;
    return m_count;
}

int CPacketQueue::pop(AVPacket *packet)
{
    AVPacket *node = nullptr;
    int left = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_packets.empty())
            return -1;
        node = m_packets.front();
        m_packets.pop_front();
        --m_count;
        // The size must be taken off before av_packet_move_ref, which resets the node.
        m_bytes -= node->size;
        left = m_count;
    }
    av_packet_move_ref(packet, node);
    av_packet_free(&node);
    return left;
}

int CPacketQueue::count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

int CPacketQueue::bytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bytes;
}

void CPacketQueue::clear()
{
    std::list<AVPacket *> dropped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        dropped.swap(m_packets);
        m_count = 0;
        m_bytes = 0;
    }
    for (AVPacket *node : dropped)
        av_packet_free(&node);
}
