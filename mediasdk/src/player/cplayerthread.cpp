/*
 * Starts, wakes and ends a player's worker threads, with their state in arrays indexed by Thread.
 * StartThread passes entry a Launch record, entry runs the matching virtual loop and then sets the
 * ended flag that AskToEnd polls, and JoinThread reclaims the thread. The base destructor joins
 * nothing, so a derived class has to join its threads before its own members go away.
 */
#include "cplayerthread.h"

#include <chrono>
#include <thread>

CPlayerThread::~CPlayerThread() = default;

bool CPlayerThread::StartThread(Thread which)
{
    if (m_started[which])
        return false;
    // The new thread may read this record after StartThread has returned, so it is a member and
    // not a local.
    m_launch[which] = {this, which};
    m_ended[which] = false;
    // Set before the thread exists, or its loop could find the flag clear and end at once.
    m_run[which] = true;
    if (pthread_create(&m_threads[which], nullptr, &CPlayerThread::entry, &m_launch[which]) != 0) {
        m_run[which] = false;
        return false;
    }
    m_started[which] = true;
    return true;
}

void CPlayerThread::Wake(Thread which)
{
    Wakeup &wakeup = m_wakeups[which];
    {
        std::lock_guard<std::mutex> guard(wakeup.lock);
        wakeup.pending = true;
    }
    wakeup.changed.notify_one();
}

void CPlayerThread::WaitForWork(Thread which, std::chrono::microseconds timeout)
{
    Wakeup &wakeup = m_wakeups[which];
    std::unique_lock<std::mutex> lock(wakeup.lock);
    wakeup.changed.wait_for(lock, timeout, [&] { return wakeup.pending; });
    wakeup.pending = false;
}

void CPlayerThread::JoinThread(Thread which)
{
    m_run[which] = false;
    Wake(which);
    if (!m_started[which])
        return;
    pthread_join(m_threads[which], nullptr);
    m_started[which] = false;
}

bool CPlayerThread::AskToEnd(Thread which, int ms)
{
    m_run[which] = false;
    Wake(which);
    if (!m_started[which])
        return true;
    for (int waited = 0; !m_ended[which] && waited < ms; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_ended[which];
}

void *CPlayerThread::entry(void *launch)
{
    const Launch *what = static_cast<const Launch *>(launch);
    CPlayerThread *player = what->player;
    switch (what->which) {
    case Read:
        player->ReadThread();
        break;
    case AudioDecode:
        player->AudioDecodeThread();
        break;
    case VideoDecode:
        player->VideoDecodeThread();
        break;
    case VideoPlay:
        player->VideoPlayThread();
        break;
    case AudioPlay:
        player->AudioPlayThread();
        break;
    default:
        break;
    }
    player->m_ended[what->which] = true;
    return nullptr;
}
