#include "csdlvideotarget.h"

#include "cx11errorguard.h"
#include "sdklog.h"

#include <SDL.h>

#include <cstring>

namespace {

// Drivers that have no native windows to wrap.
bool driverWithoutWindows()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool x11Driver()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// Lets another thread make the renderer's OpenGL context current; nothing
// when this thread has none current.
void releaseGlContext()
{
    if (SDL_GL_GetCurrentContext())
        SDL_GL_MakeCurrent(nullptr, nullptr);
}

} // namespace

CSdlVideoTarget::~CSdlVideoTarget()
{
    DestroyRenderer();
    DestroyWindow();
    if (m_videoInit)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool CSdlVideoTarget::InitVideo()
{
    if (m_videoInit)
        return true;
    // A library must not take over the host program's signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_videoInit = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return m_videoInit;
}

bool CSdlVideoTarget::Create(void *window, int width, int height)
{
    if (!m_videoInit || !window || width <= 0 || height <= 0)
        return false;
    DestroyRenderer();
    if (m_window && window != m_handle)
        DestroyWindow();
    m_handle = window;
    m_width = width;
    m_height = height;
    if (!m_window && !createWindow())
        return false;
    return createRenderer();
}

bool CSdlVideoTarget::createWindow()
{
    int width = 0;
    int height = 0;
    m_windowMissing
        = x11Driver() && !m_probe.Size(uint32_t(reinterpret_cast<uintptr_t>(m_handle)), &width, &height);
    if (m_windowMissing) {
        WriteLog(LOGLEVEL_ERRORR, "CSdlVideoTarget: X window 0x%lx does not exist",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_handle)));
        SDL_SetError("X window 0x%lx does not exist",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_handle)));
        return false;
    }
    // Held from the first request SDL makes on it until the last.
    m_guarded = x11Driver();
    if (m_guarded)
        CX11ErrorGuard::Hold(reinterpret_cast<uintptr_t>(m_handle));
    m_window = SDL_CreateWindowFrom(m_handle);
    m_ownWindow = false;
    if (!m_window)
        releaseGuard();
    if (!m_window && driverWithoutWindows()) {
        m_window = SDL_CreateWindow("", 0, 0, m_width, m_height, SDL_WINDOW_HIDDEN);
        m_ownWindow = true;
    }
    return m_window != nullptr;
}

bool CSdlVideoTarget::createRenderer()
{
    // A caller's window may be destroyed at any moment, also while a picture
    // is drawn into it. OpenGL drivers do not survive that (Mesa's software
    // driver goes on with the size of a drawable it could not ask about and
    // can end the process); SDL's software renderer only sends the finished
    // picture to the window, and an error about a window that went is one
    // CX11ErrorGuard swallows. So no OpenGL context is ever made on a
    // caller's window.
    const bool callersWindow = !m_ownWindow && x11Driver();
    m_renderer = SDL_CreateRenderer(m_window, -1, callersWindow ? SDL_RENDERER_SOFTWARE : 0);
    if (m_renderer)
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, m_width,
                                      m_height);
    const bool made = m_renderer && m_texture;
    if (!made)
        DestroyRenderer();
    releaseGlContext();
    return made;
}

void CSdlVideoTarget::DestroyRenderer()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    releaseGlContext();
}

void CSdlVideoTarget::DestroyWindow()
{
    // A window made from a handle is only unwrapped: the caller's window stays.
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
    releaseGuard();
}

void CSdlVideoTarget::releaseGuard()
{
    if (m_guarded)
        CX11ErrorGuard::Release(reinterpret_cast<uintptr_t>(m_handle));
    m_guarded = false;
}

// SDL learns of a resized foreign window only from events, which nothing
// pumps here; the native size is read instead, and the SDL objects are made
// anew when it changed, so the next picture fills the new client area.
bool CSdlVideoTarget::followNativeSize()
{
    if (m_ownWindow || !x11Driver())
        return true;
    int nativeWidth = 0;
    int nativeHeight = 0;
    if (!m_probe.Size(uint32_t(reinterpret_cast<uintptr_t>(m_handle)), &nativeWidth, &nativeHeight)) {
        // Gone: drawing into it would end the process in Xlib's handler.
        if (!m_windowMissing)
            WriteLog(LOGLEVEL_ERRORR, "CSdlVideoTarget: X window 0x%lx has gone",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_handle)));
        m_windowMissing = true;
        return false;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    if (nativeWidth == width && nativeHeight == height)
        return true;
    DestroyRenderer();
    DestroyWindow();
    return createWindow() && createRenderer();
}

bool CSdlVideoTarget::Draw(const uint8_t *i420, int lumaPitch)
{
    if (!i420 || !HasRenderer() || !followNativeSize())
        return false;
    const bool drawn = SDL_UpdateTexture(m_texture, nullptr, i420, lumaPitch) == 0;
    if (drawn) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        const SDL_Rect whole {0, 0, width, height};
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &whole);
        SDL_RenderPresent(m_renderer);
    }
    releaseGlContext();
    return drawn;
}
