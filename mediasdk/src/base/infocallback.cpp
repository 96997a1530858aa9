#include "infocallback.h"

#include <SDL_timer.h>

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
    old->m_stop = 1;
    old->m_thread.join();
    delete old;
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
}

bool InfoCallBack::takeFront(Event &event, HX_CALLBACK_INFO &callback)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_ring.empty())
        return false;
    event = m_ring.front();
    m_ring.pop();
    callback = m_callback;
    return true;
}

void InfoCallBack::GlobalEventThread()
{
    while (m_stop != 1) {
        Event event;
        HX_CALLBACK_INFO callback = nullptr;
        if (takeFront(event, callback) && callback)
            callback(event.object, event.objType, event.infoType, event.code, event.user);
        SDL_Delay(PassMs);
    }
}
