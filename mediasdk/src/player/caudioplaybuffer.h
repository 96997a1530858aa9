#ifndef CAUDIOPLAYBUFFER_H
#define CAUDIOPLAYBUFFER_H

#include "cframequeue.h"
#include "ffmpegptr.h"

#include <SoundTouch.h>

#include <atomic>
#include <mutex>
#include <vector>

// The audio play stage of a player: decoded frames wait in a queue, the
// audio play thread moves them one at a time into a small PCM ring that the
// SDL device callback reads, and each move sets the audio clock that the
// video follows. Speeds other than 1 go through SoundTouch (tempo, pitch
// kept); a live player that has fallen behind plays its backlog at rate 1.5
// (faster and higher) until it has caught up.
class CAudioPlayBuffer
{
public:
    static constexpr int InitialRingBytes = 20480;
    static constexpr int OutputFrames = 20480; // SoundTouch output block, stereo frames
    static constexpr int LagFrames = 81; // decoded frames that count as a backlog
    static constexpr int LagMs = 1000; // ... when it lasts longer than this
    static constexpr double CatchUpRate = 1.5;

    CAudioPlayBuffer();
    CAudioPlayBuffer(const CAudioPlayBuffer &) = delete;
    CAudioPlayBuffer &operator=(const CAudioPlayBuffer &) = delete;
    ~CAudioPlayBuffer();

    // At each start: ring, queue and clock cleared; the speed is kept.
    void Reset(const AVStream *audioStream);
    void ResetRing();

    // Returns the count queued now.
    int PushDecoded(const FrameItem &item) { return m_decoded.push(item); }
    int DecodedCount() const { return m_decoded.count(); }
    void ClearDecoded() { m_decoded.clear(); }

    // Reads up to `length` bytes; `length` becomes the count read. -1 (and
    // nothing read) when the ring is empty.
    int ReadRing(uint8_t *destination, int &length);
    void WriteRing(const uint8_t *source, int length);
    int RingUsed() const;
    int RingCapacity() const;

    // Moves the front decoded frame into the ring.
    void PlayStep(bool live);

    double Clock() const { return m_clock; }
    // Wall clock in microseconds when the clock was last set; 0 before.
    double ClockStamp() const { return m_clockStamp; }
    // 1..5 (1.0, 1.25, 1.5, 1.75, 2.0 times); the caller checks the range.
    void SetSpeed(int speed) { m_requestedSpeed = speed; }
    int Speed() const { return m_requestedSpeed; }
    static double TempoOfSpeed(int speed);

private:
    enum class Mode { Direct, Speed, CatchUp };

    void setMode(Mode mode, int speed);
    void process(const FrameItem &item);

    mutable std::mutex m_ringLock;
    std::vector<uint8_t> m_ring;
    int m_used = 0;
    int m_read = 0;
    int m_write = 0;

    CFrameQueue m_decoded;
    AVRational m_timeBase {1, 1};
    std::atomic<double> m_clock {0};
    std::atomic<double> m_clockStamp {0};

    soundtouch::SoundTouch m_soundTouch;
    std::atomic<int> m_requestedSpeed {1};
    Mode m_mode = Mode::Direct;
    int m_appliedSpeed = 1;
    std::vector<float> m_input;
    std::vector<float> m_output;
    std::vector<int16_t> m_outputPcm;
    double m_lagStart = 0;
};

#endif // CAUDIOPLAYBUFFER_H
