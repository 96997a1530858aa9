#ifndef CVIDEOPLAY_H
#define CVIDEOPLAY_H

#include "csdlvideotarget.h"

#include <atomic>
#include <cstdint>

// Draws I420 pictures into a caller's window on the calling thread (the old
// puller's video decode thread). Pictures must have the size given at start:
// the texture has that size and an update reads that many bytes.
class CVideoPlay
{
public:
    CVideoPlay() = default;
    CVideoPlay(const CVideoPlay &) = delete;
    CVideoPlay &operator=(const CVideoPlay &) = delete;

    // 0 also when window, renderer or texture could not be made (nothing is
    // drawn then); -1 when SDL's video cannot start.
    int StartPlay(void *owner, void *window, int width, int height);
    int InitPlay(void *window, int width, int height);
    int Play(const uint8_t *i420, int pitch);
    int StopPlay();
    // The owner's separate step: frees renderer and texture (and unwraps the
    // window).
    void DestroyOutput();

    bool IsActive() const { return m_active; }
    void *Owner() const { return m_owner; }
    int Width() const { return m_width; }
    SDL_Window *Window() const { return m_target.Window(); }

private:
    int m_width = -1;
    std::atomic<bool> m_active {false};
    void *m_owner = nullptr;
    CSdlVideoTarget m_target;
};

#endif // CVIDEOPLAY_H
