#ifndef CAUDIOCAPTURER_H
#define CAUDIOCAPTURER_H

#include "csdlthread.h"
#include "ffmpegptr.h"

#include <SoundTouch.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Captures a microphone ("audio=<name>", opened through the capture
// stand-in) on "AudioCapture::CaptureThread": decoded 16-bit stereo PCM,
// optionally through the pitch shifter, goes into a FIFO of 30 frames. The
// thread "AudioCapture::ProcessThread" hands it out in frames of the
// decoder's frame size (1024 samples per channel for PCM devices) at the pace
// of the SDK clock, scaled by the volume gain and stamped start time +
// scheduled samples / rate + the time of dropped samples.
//
// A device that cannot be opened, or that stops delivering (it keeps failing
// to read for a second, or reaches its end), is reported once through the
// failure callback, and the capture thread ends; the processing thread idles
// until the capturer is stopped.
class CAudioCapturer
{
public:
    // (PCM, number of 16-bit values, time stamp ms); the block is valid
    // during the call only.
    using Output = std::function<void(const short *, int, int64_t)>;
    using Failure = std::function<void()>;

    static constexpr size_t MaxDeviceLength = 255;
    static constexpr int FifoFrames = 30;
    static constexpr int ReadFailureMs = 1000;

    CAudioCapturer() = default;
    CAudioCapturer(const CAudioCapturer &) = delete;
    CAudioCapturer &operator=(const CAudioCapturer &) = delete;
    ~CAudioCapturer();

    // -1 for a missing device string or one longer than 255 characters.
    int Init(Output output, Failure failure, const char *device, int sampleRate, int sampleFormat,
             int channelLayout);
    int StartCapture();
    int StopCapture();

    void SetPitchEnabled(bool enabled) { m_pitchEnabled = enabled; }
    // Tempo <= 0 becomes 0.1, octaves are limited to [-1, 1], semitones to
    // [-12, 12]; the values applied are handed back.
    int SetPitch(float tempo, float octaves, float semitones);
    void Pitch(float &tempo, float &octaves, float &semitones) const;
    // Volumes outside 0..100 are limited to it.
    int SetVolume(int volume);
    int Volume() const { return m_volume; }

    const std::string &Device() const { return m_device; }
    bool IsCapturing() const { return m_stop == 0; }

private:
    bool InitCapture();
    void CloseCapture();
    void CaptureThread();
    void ProcessThread();
    bool readFailed(int error, int64_t &failingSince);
    void storeBlock(const int16_t *samples, int frames, bool pitched);
    bool pitchBlock(const AVFrame *frame, std::vector<int16_t> &out, int &frames);

    Output m_output;
    Failure m_failure;
    std::string m_device;
    int m_sampleRate = 44100;
    int m_sampleFormat = 1;
    int m_channelLayout = 3;

    CSdlThread m_captureThread;
    CSdlThread m_processThread;
    std::atomic<int> m_stop {-1};
    std::atomic<bool> m_captureEnded {false};

    AVInputContextPtr m_input;
    AVCodecContextPtr m_decoder;
    std::mutex m_fifoLock;
    AVAudioFifoPtr m_fifo;
    // Set once input, decoder and FIFO exist; the processing thread reads
    // the values below only after it saw the flag.
    std::atomic<bool> m_ready {false};
    int m_frameSize = 1024;
    int m_deviceRate = 44100;

    std::atomic<bool> m_pitchEnabled {false};
    mutable std::mutex m_pitchLock;
    soundtouch::SoundTouch m_soundTouch;
    std::vector<soundtouch::SAMPLETYPE> m_pitchSamples;
    float m_tempo = 1.0f;
    float m_octaves = 0.0f;
    float m_semitones = 0.0f;
    bool m_pitchChanged = false;

    std::atomic<int> m_volume {100};
    std::atomic<float> m_gain {1.0f};
    std::atomic<int64_t> m_droppedSamples {0};
    std::atomic<int64_t> m_droppedMs {0};
};

#endif // CAUDIOCAPTURER_H
