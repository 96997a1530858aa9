#ifndef CAUDIOPLAYER_H
#define CAUDIOPLAYER_H

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <string>

// What a player asks of its audio output.
struct AudioOutputParams
{
    int sampleRate = 44100;
    int channels = 2;
    int bitsPerSample = 16;
    int sdlFormat = AUDIO_S16SYS;
    std::string deviceName; // SDL's name of the output; empty: the default one
};

// A player's SDL audio output: the device pulls 1024-frame blocks through
// the owner's callback on SDL's audio thread. Holds the playback volume.
class CAudioPlayer
{
public:
    CAudioPlayer() = default;
    CAudioPlayer(const CAudioPlayer &) = delete;
    CAudioPlayer &operator=(const CAudioPlayer &) = delete;
    ~CAudioPlayer();

    int StartAudioPlayer(const AudioOutputParams &params, SDL_AudioCallback callback, void *user);
    // Waits for a running callback, so none runs once this returns.
    int StopAudioPlayer();
    bool IsOpen() const { return m_device != 0; }

    // 0..100; values outside are clamped.
    void SetVolume(int volume);
    int Volume() const { return m_volume; }

    // Scales len / 2 values of `pcm` in place by the gain (truncated toward
    // zero, clipped) and copies len bytes to `device`.
    int ApplyGain(uint8_t *device, int16_t *pcm, int len) const;
    static void ScalePcm(int16_t *pcm, int count, double gain);

private:
    SDL_AudioDeviceID m_device = 0;
    bool m_sdlStarted = false;
    std::atomic<int> m_volume {100};
    std::atomic<double> m_gain {1.0};
};

#endif // CAUDIOPLAYER_H
