#include "caudioplay.h"

#include "csdlaudio.h"
#include "sdklog.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

CAudioPlay::~CAudioPlay()
{
    closeDevice();
    if (m_audioInit)
        CSdlAudio::Release();
}

int CAudioPlay::StartPlay(void *owner)
{
    WriteLog(LOGLEVEL_INF, "CAudioPlay::StartPlay");
    if (InitPlay(44100, AUDIO_S16SYS, 2, 1024) != 0)
        return -1;
    SDL_PauseAudioDevice(m_device, 0);
    m_owner = owner;
    WriteLog(LOGLEVEL_INF, "CAudioPlay::StartPlay Succeed");
    return 0;
}

int CAudioPlay::InitPlay(int rate, int format, int channels, int samples)
{
    WriteLog(LOGLEVEL_INF, "CAudioPlay::InitPlay");
    if (!m_audioInit) {
        if (!CSdlAudio::Acquire()) {
            WriteLog(LOGLEVEL_ERRORR, "CAudioPlay::SDL_Init");
            return -1;
        }
        m_audioInit = true;
    }
    closeDevice();
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = rate;
    wanted.format = SDL_AudioFormat(format);
    wanted.channels = Uint8(channels);
    wanted.samples = Uint16(samples);
    wanted.callback = &CAudioPlay::DeviceCallback;
    wanted.userdata = this;
    // No changes allowed: SDL converts to what the device wants, so PCM at
    // 44100 Hz never plays at another device rate (and pitch).
    {
        std::lock_guard<std::mutex> guard(CSdlAudio::DeviceLock());
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
    if (m_device == 0) {
        WriteLog(LOGLEVEL_ERRORR, "CAudioPlay::InitPlay %s", SDL_GetError());
        return -1;
    }
    m_active = true;
    WriteLog(LOGLEVEL_INF, "CAudioPlay::InitPlay Succeed");
    return 0;
}

int CAudioPlay::Play(const uint8_t *data, int bytes)
{
    if (m_device == 0 || !m_active)
        return -1;
    if (!data || bytes <= 0)
        return 0;
    m_read.store(data);
    m_remaining.store(bytes);
    SDL_PauseAudioDevice(m_device, 0);
    while (m_remaining.load() > 0) {
        // A device SDL closed under us (another user of SDL in the process
        // shut its audio down) never takes the rest: no waiting for it.
        if (!m_active || SDL_GetAudioDeviceStatus(m_device) != SDL_AUDIO_PLAYING)
            return -1;
        SDL_Delay(1);
    }
    return 0;
}

void CAudioPlay::Forget()
{
    // SDL has closed it (or lost it): its id may already name another
    // user's device, so it is not closed again.
    m_active = false;
    m_device = 0;
    m_remaining = 0;
    m_read = nullptr;
}

int CAudioPlay::StopPlay()
{
    WriteLog(LOGLEVEL_INF, "CAudioPlay::StopPlay");
    m_active = false;
    closeDevice();
    return 0;
}

void CAudioPlay::closeDevice()
{
    if (m_device != 0) {
        std::lock_guard<std::mutex> guard(CSdlAudio::DeviceLock());
        SDL_CloseAudioDevice(m_device);
    }
    m_device = 0;
    m_remaining = 0;
    m_read = nullptr;
}

void CAudioPlay::DeviceCallback(void *self, uint8_t *stream, int len)
{
    auto *play = static_cast<CAudioPlay *>(self);
    std::memset(stream, 0, size_t(len));
    const int remaining = play->m_remaining.load();
    if (remaining <= 0)
        return;
    const uint8_t *read = play->m_read.load();
    const int take = std::min(remaining, len);
    std::memcpy(stream, read, size_t(take));
    play->m_read.store(read + take);
    play->m_remaining.store(remaining - take);
}
