#ifndef CVIDEORENDER_H
#define CVIDEORENDER_H

#include "cgrowbuffer.h"
#include "cringbuffer.h"
#include "csdlthread.h"
#include "csdlvideotarget.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The push session's video preview: frames are queued in a ring of five
// (a sixth replaces the oldest) and drawn into the caller's window by the
// render thread "VideoRender::VideoRenderThread". The ring's lock guards
// only the exchange of buffers, never the drawing.
class CVideoRender
{
public:
    static constexpr int RingCapacity = 5;

    CVideoRender() = default;
    CVideoRender(const CVideoRender &) = delete;
    CVideoRender &operator=(const CVideoRender &) = delete;
    ~CVideoRender();

    // Copies one picture of width x height into the ring; frames of another
    // size than the render size are kept but never drawn.
    int AddFrame(const uint8_t *i420, int width, int height);
    int InitRender(void *window, int width, int height);
    // 0 when already running.
    int StartRender(void *owner, void *window, int width, int height);
    int StopRender();

    bool IsRunning() const { return m_running; }
    int QueuedFrames();
    uint64_t FramesDrawn() const { return m_framesDrawn; }
    void *Owner() const { return m_owner; }
    // Stays after StopRender (renderer and texture are freed).
    SDL_Window *Window() const { return m_target.Window(); }

private:
    struct Frame
    {
        CGrowBuffer<uint8_t> data;
        int width = 0;
        int height = 0;
    };

    void VideoRenderThread();
    bool takeFrame();

    CSdlThread m_thread;
    std::atomic<int> m_stop {-1};
    std::atomic<bool> m_running {false};
    std::mutex m_lock;
    int m_width = -1;
    int m_height = -1;
    void *m_owner = nullptr;
    CRingBuffer<Frame> m_ring {RingCapacity, "yuv render data"};
    Frame m_current;
    std::atomic<uint64_t> m_framesDrawn {0};
    CSdlVideoTarget m_target;
};

#endif // CVIDEORENDER_H
