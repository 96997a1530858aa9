#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The library's own thread for events and notices. GStreamer's threads only
// queue work here and never wait for it, so an observer called from here may
// tear its role down (which waits for those threads) without a deadlock.
class ConmicDispatcher
{
public:
    static ConmicDispatcher &instance();

    void post(std::function<void()> work);
    bool isCurrentThread() const;

private:
    ConmicDispatcher();
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::thread m_thread;
};
