#ifndef CSDLVIDEOTARGET_H
#define CSDLVIDEOTARGET_H

#include "cx11windowprobe.h"

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

// The SDL objects that show I420 pictures in a caller's window: an SDL
// window made from the native handle (an X11 window id here), a renderer and
// a streaming IYUV texture of the picture size. Every picture is stretched
// over the whole client area, so the aspect ratio is not kept.
//
// The video outputs of the SDK draw on a thread other than the one that
// made them, so an OpenGL renderer's context is released after every use:
// it may then be made current on whichever thread draws or frees next.
//
// Video drivers without native windows ("dummy", "offscreen", used by tests
// and by machines without a display) cannot wrap a handle: there the target
// makes a hidden SDL window of the picture size of its own instead.
//
// On X11 the handle is checked with the server before SDL sees it: SDL goes
// through Xlib, whose default error handler ends the process on a window id
// that does not exist. A caller's window that goes away while pictures are
// drawn is noticed the same way, before the next picture; one that goes in
// the middle of a picture is left to CX11ErrorGuard. Pictures reach a
// caller's window through SDL's software renderer, never through OpenGL,
// whose drivers cannot be kept from ending the process when the window goes
// in the middle of a picture.
class CSdlVideoTarget
{
public:
    CSdlVideoTarget() = default;
    CSdlVideoTarget(const CSdlVideoTarget &) = delete;
    CSdlVideoTarget &operator=(const CSdlVideoTarget &) = delete;
    ~CSdlVideoTarget();

    // SDL's video subsystem, held until destruction; false with SDL's
    // error text in SDL_GetError().
    bool InitVideo();

    // Window, renderer and texture; on failure what was made of renderer and
    // texture is freed again and false is returned.
    bool Create(void *window, int width, int height);
    // Uploads one picture (luma pitch in bytes; chroma planes follow the luma
    // plane, each with half the pitch) and presents it over the whole window.
    // False when nothing was drawn.
    bool Draw(const uint8_t *i420, int lumaPitch);
    void DestroyRenderer();
    void DestroyWindow();

    bool HasRenderer() const { return m_renderer && m_texture; }
    // The last Create or Draw failed because the X window does not exist.
    bool WindowMissing() const { return m_windowMissing; }
    SDL_Window *Window() const { return m_window; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool createWindow();
    bool createRenderer();
    bool followNativeSize();
    void releaseGuard();

    void *m_handle = nullptr;
    bool m_ownWindow = false;
    bool m_videoInit = false;
    bool m_windowMissing = false;
    bool m_guarded = false;
    int m_width = 0;
    int m_height = 0;
    SDL_Window *m_window = nullptr;
    SDL_Renderer *m_renderer = nullptr;
    SDL_Texture *m_texture = nullptr;
    CX11WindowProbe m_probe;
};

#endif // CSDLVIDEOTARGET_H
