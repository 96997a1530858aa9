/*
 * Opens one SDL output device, feeds it from the given callback and scales samples by the volume's
 * gain. StartAudioPlayer first stops any earlier output, then acquires SDL audio, opens the device
 * and unpauses it; StopAudioPlayer undoes this in reverse, also from the destructor. The volume
 * and gain are atomics, so they can change while another thread is in ApplyGain.
 */
#include "caudioplayer.h"

#include "csdlaudio.h"
#include "sdklog.h"
#include "volumetable.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

CAudioPlayer::~CAudioPlayer()
{
    StopAudioPlayer();
}

int CAudioPlayer::StartAudioPlayer(const AudioOutputParams &params, SDL_AudioCallback callback, void *user)
{
    // SDL keeps its error text in thread-local data that it frees only on its
    // own threads: the caller's thread may be one that ends soon after.
    struct TlsCleanup
    {
        // Declared first, this runs last on every return path, after the failure logs have read
        // SDL_GetError.
        ~TlsCleanup() { SDL_TLSCleanup(); }
    } tlsCleanup;
    StopAudioPlayer();
    const int ret = CSdlAudio::Acquire() ? 0 : -1;
    if (ret != 0) {
        WriteLog(LOGLEVEL_INF,
                 "CAudioPlayer::StartAudioPlayer SDL_Init failed, return value = %d, LastError = %s", ret,
                 SDL_GetError());
        return -1;
    }
    m_sdlStarted = true;

    SDL_AudioSpec desired;
    SDL_zero(desired);
    desired.freq = params.sampleRate;
    desired.channels = static_cast<Uint8>(params.channels);
    // Matches the int16_t values that ScalePcm works on.
    desired.format = AUDIO_S16SYS;
    desired.samples = 1024;
    desired.callback = callback;
    desired.userdata = user;
    const char *name = params.deviceName.empty() ? nullptr : params.deviceName.c_str();
    // No changes allowed: SDL converts to what the device plays, so the
    // callback always gets the rate and layout the player produces.
    SDL_AudioSpec obtained;
    {
        std::lock_guard<std::mutex> guard(CSdlAudio::DeviceLock());
        m_device = SDL_OpenAudioDevice(name, 0, &desired, &obtained, 0);
    }
    if (m_device == 0) {
        WriteLog(
            LOGLEVEL_INF,
            "CAudioPlayer::StartAudioPlayer SDL_OpenAudioDevice failed, return value = %d, LastError = %s", 0,
            SDL_GetError());
        // Gives back what Acquire took; clearing the flag keeps a later stop from releasing it
        // twice.
        CSdlAudio::Release();
        m_sdlStarted = false;
        return -1;
    }
    // SDL opens a device paused, so the callback starts from here on.
    SDL_PauseAudioDevice(m_device, 0);
    return 0;
}

int CAudioPlayer::StopAudioPlayer()
{
    // Each part is undone if it was done, so repeated calls do no harm. The device closes before
    // SDL audio is released.
    if (m_device != 0) {
        std::lock_guard<std::mutex> guard(CSdlAudio::DeviceLock());
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_sdlStarted) {
        CSdlAudio::Release();
        m_sdlStarted = false;
    }
    return 0;
}

void CAudioPlayer::SetVolume(int volume)
{
    volume = std::clamp(volume, 0, 100);
    m_volume = volume;
    m_gain = VolumeGain(volume);
}

void CAudioPlayer::ScalePcm(int16_t *pcm, int count, double gain)
{
    if (gain == 1.0)
        return;
    for (int i = 0; i < count; ++i) {
        // At gain 0.5 a sample of -3 becomes -1.5 and then -1; a product of 45000 is clipped to
        // 32767.
        const double value = std::trunc(pcm[i] * gain);
        pcm[i] = static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
    }
}

int CAudioPlayer::ApplyGain(uint8_t *device, int16_t *pcm, int len) const
{
    // The caller's buffer is changed as well, so whatever reads pcm afterwards gets scaled
    // samples.
    ScalePcm(pcm, len / 2, m_gain);
    std::memcpy(device, pcm, len);
    return 0;
}
