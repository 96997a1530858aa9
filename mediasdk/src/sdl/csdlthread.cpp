/*
 * Runs a stored callable on an SDL thread, which works through this object until join() returns.
 */
#include "csdlthread.h"

#include <SDL_thread.h>

CSdlThread::~CSdlThread()
{
    join();
}

bool CSdlThread::start(const char *name, std::function<void()> body)
{
    if (m_thread)
        return false;
    // Stored first, as the new thread may call it immediately.
    m_body = std::move(body);
    m_thread = SDL_CreateThread(&CSdlThread::entry, name, this);
    return m_thread != nullptr;
}

void CSdlThread::join()
{
    if (!m_thread)
        return;
    SDL_WaitThread(m_thread, nullptr);
    m_thread = nullptr;
}

int CSdlThread::entry(void *self)
{
    static_cast<CSdlThread *>(self)->m_body();
    return 0;
}
