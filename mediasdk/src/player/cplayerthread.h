#ifndef CPLAYERTHREAD_H
#define CPLAYERTHREAD_H

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The thread frame of a player: five POSIX threads, each looping in one of
// the player's operations while its run flag is set. A thread that finds
// nothing to do waits until another side wakes it (a queue it takes from
// got an item, one it fills got room, a stop, a seek, ...), so an idle
// player does not poll.
class CPlayerThread
{
public:
    enum Thread { Read, AudioPlay, VideoPlay, AudioDecode, VideoDecode, ThreadCount };

    CPlayerThread() = default;
    CPlayerThread(const CPlayerThread &) = delete;
    CPlayerThread &operator=(const CPlayerThread &) = delete;
    virtual ~CPlayerThread();

    virtual void ReadThread() = 0;
    virtual void AudioDecodeThread() = 0;
    virtual void VideoDecodeThread() = 0;
    virtual void VideoPlayThread() = 0;
    virtual void AudioPlayThread() = 0;

protected:
    // Sets the thread's run flag, then creates it; false (flag cleared)
    // when it cannot be created.
    bool StartThread(Thread which);
    // Clears the run flag and waits for the thread.
    void JoinThread(Thread which);
    // Clears the run flag and waits at most `ms` for the thread to end by
    // itself; false when it is still running (for instance blocked in a
    // read). JoinThread then waits for it.
    bool AskToEnd(Thread which, int ms);
    bool IsRunning(Thread which) const { return m_run[which]; }
    // Wakes the thread from WaitForWork, or makes its next wait return at
    // once when it is busy: a wake-up is never lost.
    void Wake(Thread which);
    // Waits for a wake-up for at most `timeout`; the limit only covers a
    // condition that no one signals (a network that answers "not yet").
    void WaitForWork(Thread which, std::chrono::microseconds timeout = std::chrono::milliseconds(250));

private:
    struct Launch
    {
        CPlayerThread *player;
        Thread which;
    };
    static void *entry(void *launch);

    struct Wakeup
    {
        std::mutex lock;
        std::condition_variable changed;
        bool pending = false;
    };

    pthread_t m_threads[ThreadCount] = {};
    Wakeup m_wakeups[ThreadCount];
    bool m_started[ThreadCount] = {};
    std::atomic<bool> m_run[ThreadCount] = {};
    std::atomic<bool> m_ended[ThreadCount] = {};
    Launch m_launch[ThreadCount] = {};
};

#endif // CPLAYERTHREAD_H
