/*
 * Keeps decoded frames in arrival order under one lock, with m_count changed alongside the list.
 */
#include "cframequeue.h"

CFrameQueue::~CFrameQueue()
{
    clear();
}

int CFrameQueue::push(const FrameItem &item)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.push_back(item);
    return ++m_count;
}

bool CFrameQueue::pop(FrameItem &item)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_items.empty())
        return false;
    item = m_items.front();
    m_items.pop_front();
    --m_count;
    return true;
}

int CFrameQueue::count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

void CFrameQueue::clear()
{
    std::list<FrameItem> dropped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        dropped.swap(m_items);
        m_count = 0;
    }
    // The data is freed once the lock is released, so a thread in push or pop is not held up
    // meanwhile.
    for (FrameItem &item : dropped)
        item.freeData();
}
