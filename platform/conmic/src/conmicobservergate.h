#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

// Guards the calls of one observer: close() returns only when no call is in
// progress any more, and no call starts after it, so the observer may be
// freed right after. A thread that closes the gate from inside one of its
// calls does not wait for itself.
class ConmicObserverGate
{
public:
    template<class F> bool call(F &&f)
    {
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            if (!m_open)
                return false;
            ++m_inFlight;
        }
        inside().push_back(this);
        std::forward<F>(f)();
        inside().pop_back();
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            --m_inFlight;
        }
        m_done.notify_all();
        return true;
    }

    void close()
    {
        const auto own = std::count(inside().begin(), inside().end(), this);
        std::unique_lock<std::mutex> locker(m_mutex);
        m_open = false;
        m_done.wait(locker, [&] { return m_inFlight <= own; });
    }

    bool isOpen()
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_open;
    }

private:
    static std::vector<const ConmicObserverGate *> &inside()
    {
        thread_local std::vector<const ConmicObserverGate *> gates;
        return gates;
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    long m_inFlight = 0;
    bool m_open = true;
};
