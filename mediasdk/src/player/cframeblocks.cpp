/*
 * Keeps a small stock of malloc blocks so that pictures of one size reuse memory: recycle moves a
 * block from an item to the stock and allocate hands the latest one out again. One mutex guards
 * the stock, and blocks are freed after it is let go.
 */
#include "cframeblocks.h"

bool CFrameBlocks::allocate(FrameItem &item, int bytes)
{
    item.freeData();
    std::vector<uint8_t *> stale;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        while (!m_kept.empty()) {
            const Block block = m_kept.back();
            m_kept.pop_back();
            if (block.size == bytes) {
                item.data = block.data;
                item.size = bytes;
                break;
            }
            // After a change of picture size, old blocks met on the way are collected here for
            // freeing.
            stale.push_back(block.data);
        }
    }
    for (uint8_t *data : stale)
        std::free(data);
    return item.data ? true : item.allocate(bytes);
}

void CFrameBlocks::recycle(FrameItem &item)
{
    if (!item.data)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_kept.size() < MaxKept) {
            m_kept.push_back({item.data, item.size});
            item.data = nullptr;
            item.size = 0;
            return;
        }
    }
    item.freeData();
}

void CFrameBlocks::clear()
{
    std::vector<Block> kept;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        kept.swap(m_kept);
    }
    for (const Block &block : kept)
        std::free(block.data);
}
