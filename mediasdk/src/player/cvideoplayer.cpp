/*
 * Draws I420 frames into a caller's window through a CSdlVideoTarget. StartVideoPlayer creates the
 * target, and PlayYuvData creates it again when the frame size changes or the player was stopped,
 * then cuts odd-sized frames to even ones before drawing. A window has to be given to
 * StartVideoPlayer first, since PlayYuvData refuses to draw without one.
 */
#include "cvideoplayer.h"

#include "sdklog.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>

CVideoPlayer::~CVideoPlayer()
{
    StopVideoPlayer();
}

int CVideoPlayer::StartVideoPlayer(void *window, int width, int height)
{
    StopVideoPlayer();
    m_window = window;
    m_target = std::make_unique<CSdlVideoTarget>();
    if (!m_target->InitVideo()) {
        WriteLog(LOGLEVEL_INF,
                 "CVideoPlayer::StartVideoPlayer SDL_Init failed, return value = %d, LastError = %d", -1,
                 errno);
        StopVideoPlayer();
        return -1;
    }
    // Texture sizes are even: its chroma rows then match the packed frame's.
    if (!m_target->Create(window, width & ~1, height & ~1)) {
        if (!m_target->Window())
            WriteLog(LOGLEVEL_INF,
                     "CVideoPlayer::StartVideoPlayer SDL_CreateWindowFrom failed, LastError = %d", errno);
        else
            WriteLog(LOGLEVEL_INF, "CVideoPlayer::StartVideoPlayer SDL_CreateRenderer failed, LastError = %d",
                     errno);
        StopVideoPlayer();
        return -1;
    }
    // The uncut size is kept, so that PlayYuvData, which compares it with the frame's, does not
    // build the target again for each odd-sized frame.
    m_width = width;
    m_height = height;
    return 0;
}

int CVideoPlayer::StopVideoPlayer()
{
    // m_window is kept, which lets a later PlayYuvData start the output again.
    m_target.reset();
    return 0;
}

int CVideoPlayer::PlayYuvData(const uint8_t *i420, int width, int height)
{
    if (!i420 || width < 2 || height < 2 || !m_window)
        return -1;
    if (!m_target || width != m_width || height != m_height) {
        if (!m_target && StartVideoPlayer(m_window, width, height) != 0)
            return -1;
        if (!m_target->Create(m_window, width & ~1, height & ~1))
            return -1;
        m_width = width;
        m_height = height;
    }
    const uint8_t *picture = i420;
    int pitch = width;
    if ((width | height) & 1) {
        // A 5x5 frame becomes 4x4: luma loses its last column and row, while the chroma planes are
        // 2x2 before and after, since 5 / 2 and 4 / 2 are both 2.
        const int w = width & ~1;
        const int h = height & ~1;
        m_even.resize(static_cast<size_t>(w) * h * 3 / 2);
        for (int y = 0; y < h; ++y)
            std::memcpy(m_even.data() + y * w, i420 + y * width, w);
        const uint8_t *chroma = i420 + width * height;
        uint8_t *out = m_even.data() + w * h;
        for (int p = 0; p < 2; ++p)
            for (int y = 0; y < h / 2; ++y)
                std::memcpy(out + (p * (h / 2) + y) * (w / 2), chroma + (p * (height / 2) + y) * (width / 2),
                            w / 2);
        picture = m_even.data();
        pitch = w;
    }
    if (!m_target->Draw(picture, pitch)) {
        WriteLog(LOGLEVEL_INF,
                 "CVideoPlayer::PlayYuvData SDL_UpdateTexture failed, nRet = %d, LastError = %d", -1, errno);
        return -1;
    }
    return 0;
}
