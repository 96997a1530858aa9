#ifndef CAUDIOPLAY_H
#define CAUDIOPLAY_H

#include <atomic>
#include <cstdint>

// Plays blocks of PCM on the default SDL audio output. The caller hands one
// block at a time and waits in Play until the device has taken all of it,
// which paces a caller that plays block after block at the device's speed;
// between blocks the device plays silence.
class CAudioPlay
{
public:
    static constexpr int BlockSize = 4096;

    CAudioPlay() = default;
    CAudioPlay(const CAudioPlay &) = delete;
    CAudioPlay &operator=(const CAudioPlay &) = delete;
    ~CAudioPlay();

    // Opens the default device for 44100 Hz signed 16-bit stereo in blocks of
    // 1024 frames and starts it.
    int StartPlay(void *owner);
    // The same opening with the caller's spec (an SDL audio format), without
    // starting the device.
    int InitPlay(int rate, int format, int channels, int samples);
    // Blocks until the device has taken the whole block; -1 without an open
    // device, or when the device is stopped or closed meanwhile.
    int Play(const uint8_t *data, int bytes);
    int StopPlay();
    // After a Play that found the device gone: lets it go without a close.
    void Forget();

    bool IsActive() const { return m_active; }
    void *Owner() const { return m_owner; }

private:
    static void DeviceCallback(void *self, uint8_t *stream, int len);
    void closeDevice();

    std::atomic<const uint8_t *> m_read {nullptr};
    std::atomic<int> m_remaining {0};
    void *m_owner = nullptr;
    std::atomic<bool> m_active {true};
    uint32_t m_device = 0;
    bool m_audioInit = false;
};

#endif // CAUDIOPLAY_H
