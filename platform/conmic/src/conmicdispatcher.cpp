#include "conmicdispatcher.h"

ConmicDispatcher &ConmicDispatcher::instance()
{
    // Never destroyed: observers may still be called while the process exits,
    // and the thread must not be joined from a static destructor.
    static ConmicDispatcher *dispatcher = new ConmicDispatcher;
    return *dispatcher;
}

ConmicDispatcher::ConmicDispatcher()
    : m_thread([this] { run(); })
{
    m_thread.detach();
}

void ConmicDispatcher::post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
}

bool ConmicDispatcher::isCurrentThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void ConmicDispatcher::run()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            m_wake.wait(locker, [this] { return !m_queue.empty(); });
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
    }
}
