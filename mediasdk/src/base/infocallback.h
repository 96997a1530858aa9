#ifndef INFOCALLBACK_H
#define INFOCALLBACK_H

#include "cringbuffer.h"
#include "csdlthread.h"
#include "mediasdk.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// The process-wide info event queue: SDK threads post state changes,
// measurements and errors, and one delivery thread
// ("InfoCallBack::GlobalEventThread") hands them to the caller's info
// callback, one event every 10 ms at most. The ring keeps the newest 100.
// An empty queue costs nothing: the thread sleeps until an event comes.
class InfoCallBack
{
public:
    struct Event
    {
        void *object = nullptr;
        OBJ_TYPE_SDK objType = OBJ_TYPE_PUSH;
        INFO_TYPE_SDK infoType = INFO_TYPE_STATE;
        int code = 0;
        void *user = nullptr;
    };

    static constexpr int Capacity = 100;
    static constexpr int PassMs = 10;

    // HX_InitSDK: makes the queue and starts its thread unless one exists.
    static void Create();
    // HX_UnInitSDK: stops the thread and drops the queue with its events.
    static void Destroy();
    // Stores the callback when the queue exists.
    static void SetCallback(HX_CALLBACK_INFO callback, void *user);
    static void Post(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *user);

private:
    InfoCallBack() = default;
    void GlobalEventThread();
    void stopThread();

    CSdlThread m_thread;
    std::mutex m_lock;
    // Signalled when an event arrives at an idle thread, and at the stop.
    std::condition_variable m_changed;
    bool m_idle = false; // the thread waits for an event (under m_lock)
    HX_CALLBACK_INFO m_callback = nullptr;
    void *m_user = nullptr;
    std::atomic<int> m_stop {-1};
    CRingBuffer<Event> m_ring {Capacity, "CALLBACK INFO"};
};

// Queues one event; lost before HX_InitSDK or without an info callback.
inline void PostInfoEvent(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *user)
{
    InfoCallBack::Post(object, objType, infoType, code, user);
}

#endif // INFOCALLBACK_H
