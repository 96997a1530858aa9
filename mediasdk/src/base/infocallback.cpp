#include "infocallback.h"

#include <chrono>

namespace {
// Guards the queue's existence: posting on an SDK thread may overlap
// HX_UnInitSDK on the caller's thread.
std::mutex queueLock;
InfoCallBack *queue = nullptr;
} // namespace

void InfoCallBack::Create()
{
    std::lock_guard<std::mutex> guard(queueLock);
    if (queue)
        return;
    queue = new InfoCallBack;
    queue->m_stop = 0;
    if (!queue->m_thread.start("InfoCallBack::GlobalEventThread", [q = queue] { q->GlobalEventThread(); }))
        queue->m_stop = 1;
}

void InfoCallBack::Destroy()
{
    InfoCallBack *old;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        old = queue;
        queue = nullptr;
    }
    if (!old)
        return;
    old->stopThread();
    delete old;
}

void InfoCallBack::stopThread()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = 1;
    }
    m_changed.notify_all();
    m_thread.join();
}

void InfoCallBack::SetCallback(HX_CALLBACK_INFO callback, void *user)
{
    std::lock_guard<std::mutex> guard(queueLock);
    if (!queue)
        return;
    std::lock_guard<std::mutex> ringGuard(queue->m_lock);
    queue->m_callback = callback;
    queue->m_user = user;
}

void InfoCallBack::Post(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *user)
{
    std::lock_guard<std::mutex> guard(queueLock);
    if (!queue)
        return;
    std::lock_guard<std::mutex> ringGuard(queue->m_lock);
    if (!queue->m_callback)
        return;
    queue->m_ring.push() = Event {object, objType, infoType, code, user};
    // A thread that is pacing is not disturbed: it looks when its pass ends.
    if (queue->m_idle)
        queue->m_changed.notify_one();
}

void InfoCallBack::GlobalEventThread()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (m_stop != 1) {
        if (m_ring.empty()) {
            m_idle = true;
            m_changed.wait(lock, [this] { return m_stop == 1 || !m_ring.empty(); });
            m_idle = false;
            continue;
        }
        const Event event = m_ring.front();
        m_ring.pop();
        const HX_CALLBACK_INFO callback = m_callback;
        lock.unlock();
        if (callback)
            callback(event.object, event.objType, event.infoType, event.code, event.user);
        lock.lock();
        // One event a pass and a pass every 10 ms at the most: a burst
        // reaches the caller at about 100 a second. Only the stop cuts the
        // pause short.
        m_changed.wait_for(lock, std::chrono::milliseconds(PassMs), [this] { return m_stop == 1; });
    }
}
