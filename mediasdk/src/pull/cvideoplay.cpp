/*
 * Puts a start and stop state around an SDL video target that draws pictures into a caller's
 * window. StartPlay sets up the target and only then marks the player active; StopPlay merely
 * clears that mark, and DestroyOutput releases the drawing resources as a separate step.
 */
#include "cvideoplay.h"

#include "sdklog.h"

#include <SDL.h>

int CVideoPlay::StartPlay(void *owner, void *window, int width, int height)
{
    WriteLog(LOGLEVEL_INF, "CVideoPlay::StartPlay");
    // A second start while active succeeds without taking over the new owner, window or size.
    if (m_active)
        return 0;
    if (InitPlay(window, width, height) != 0)
        return -1;
    m_owner = owner;
    // Set after m_owner, so a thread that sees the player active also sees its owner.
    m_active = true;
    WriteLog(LOGLEVEL_INF, "StartPlay::StartPlay Succeed");
    return 0;
}

int CVideoPlay::InitPlay(void *window, int width, int height)
{
    WriteLog(LOGLEVEL_INF, "CVideoPlay::InitPlay");
    if (!m_target.InitVideo()) {
        WriteLog(LOGLEVEL_ERRORR, "CVideoPlay::SDL_Init");
        return -1;
    }
    m_width = width;
    // A window id the X server does not know is refused; other failures
    // leave the pull without pictures in the window.
    if (!m_target.Create(window, width, height) && m_target.WindowMissing()) {
        WriteLog(LOGLEVEL_ERRORR, "CVideoPlay::InitPlay refused: %s", SDL_GetError());
        return -1;
    }
    if (!m_target.HasRenderer())
        WriteLog(LOGLEVEL_ERRORR, "CVideoPlay::InitPlay no window output: %s", SDL_GetError());
    WriteLog(LOGLEVEL_INF, "CVideoPlay::InitPlay Succeed");
    return 0;
}

// Neither checks the active mark nor reports a drawing failure: the result is 0 in each case.
int CVideoPlay::Play(const uint8_t *i420, int pitch)
{
    m_target.Draw(i420, pitch);
    return 0;
}

int CVideoPlay::StopPlay()
{
    WriteLog(LOGLEVEL_INF, "StartPlay::StopPlay");
    m_active = false;
    WriteLog(LOGLEVEL_INF, "StartPlay::StopPlay Succeed");
    return 0;
}

void CVideoPlay::DestroyOutput()
{
    // The renderer draws into the window, so it goes first.
    m_target.DestroyRenderer();
    m_target.DestroyWindow();
}
