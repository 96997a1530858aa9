#ifndef CVIDEOPLAYER_H
#define CVIDEOPLAYER_H

#include "csdlvideotarget.h"

#include <cstdint>
#include <memory>
#include <vector>

// A player's picture output into a caller's native window: I420 frames are
// stretched over the window's whole client area; a frame of another size
// makes a new texture.
class CVideoPlayer
{
public:
    CVideoPlayer() = default;
    CVideoPlayer(const CVideoPlayer &) = delete;
    CVideoPlayer &operator=(const CVideoPlayer &) = delete;
    ~CVideoPlayer();

    int StartVideoPlayer(void *window, int width, int height);
    int StopVideoPlayer();
    int PlayYuvData(const uint8_t *i420, int width, int height);
    bool IsStarted() const { return m_target != nullptr; }

private:
    void *m_window = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<CSdlVideoTarget> m_target;
    std::vector<uint8_t> m_even; // odd-sized frames, cut to even sizes
};

#endif // CVIDEOPLAYER_H
