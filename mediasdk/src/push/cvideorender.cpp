/*
 * Previews I420 pictures by passing them from the calling thread to a render thread. AddFrame
 * copies each picture into the ring, and the render thread takes them out oldest first, drawing
 * those that match the size given to InitRender. StartRender sets up target and size before the
 * thread exists, so the thread reads them without the lock.
 */
#include "cvideorender.h"

#include "sdklog.h"

#include <SDL.h>

CVideoRender::~CVideoRender()
{
    if (m_running || m_thread.joinable())
        StopRender();
}

int CVideoRender::AddFrame(const uint8_t *i420, int width, int height)
{
    if (!i420 || width <= 0 || height <= 0)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    Frame &entry = m_ring.push();
    // I420 takes 3/2 bytes per pixel: 640 x 360 gives 345600. The cast makes the product size_t,
    // not int.
    entry.data.assign(i420, size_t(width) * height * 3 / 2);
    entry.width = width;
    entry.height = height;
    return 0;
}

int CVideoRender::QueuedFrames()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ring.size();
}

int CVideoRender::InitRender(void *window, int width, int height)
{
    WriteLog(LOGLEVEL_INF, "CVideoRender::InitRender");
    if (!m_target.InitVideo()) {
        WriteLog(LOGLEVEL_ERRORR, "Could not initailize SDL - %s", SDL_GetError());
        return -1;
    }
    m_width = width;
    m_height = height;
    if (!m_target.Create(window, width, height)) {
        WriteLog(LOGLEVEL_ERRORR, "CVideoRender::InitRender failed: %s", SDL_GetError());
        return -1;
    }
    WriteLog(LOGLEVEL_INF, "CVideoRender::InitRender Succeed");
    return 0;
}

int CVideoRender::StartRender(void *owner, void *window, int width, int height)
{
    WriteLog(LOGLEVEL_INF, "CVideoRender::StartRender");
    if (m_running)
        return 0;
    if (InitRender(window, width, height) != 0)
        return -1;
    // Reset before the thread starts: a 1 left by an earlier stop would end its loop at once.
    m_stop = 0;
    if (!m_thread.start("VideoRender::VideoRenderThread", [this] { VideoRenderThread(); })) {
        // No thread to join here; this frees the renderer and texture InitRender made.
        StopRender();
        return -1;
    }
    m_owner = owner;
    m_running = true;
    WriteLog(LOGLEVEL_INF, "CVideoRender::StartRender Succeed");
    return 0;
}

int CVideoRender::StopRender()
{
    WriteLog(LOGLEVEL_INF, "CVideoRender::StopRender");
    m_stop = 1;
    // Joined before the renderer is freed, since the thread may still be drawing with it.
    m_thread.join();
    m_target.DestroyRenderer();
    m_running = false;
    WriteLog(LOGLEVEL_INF, "CVideoRender::StopRender Succeed");
    return 0;
}

bool CVideoRender::takeFrame()
{
    m_current.data.setLength(0);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_ring.empty())
        return false;
    Frame &front = m_ring.front();
    m_current.data.swap(front.data);
    m_current.width = front.width;
    m_current.height = front.height;
    m_ring.pop();
    return true;
}

void CVideoRender::VideoRenderThread()
{
    while (m_stop != 1) {
        // A frame of another size would make the texture update read past it.
        if (takeFrame() && m_current.width == m_width && m_current.height == m_height
            && m_target.Draw(m_current.data.data(), m_width))
            ++m_framesDrawn;
        SDL_Delay(1);
    }
}
