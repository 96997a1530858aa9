/*
 * Turns queued decoded frames into 16-bit stereo PCM held in a growable byte ring. PlayStep pops
 * one frame, sets the clock from it and writes its bytes to the ring, either as they are or
 * through SoundTouch by way of process; ReadRing takes them out again for the consumer. m_ringLock
 * guards the ring alone, so the mode, the lag timer and SoundTouch must stay with the thread that
 * runs PlayStep. Reset has to come first, as it sizes the output buffers and tells SoundTouch the
 * rate and channels.
 */
#include "caudioplaybuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/time.h>
}

CAudioPlayBuffer::CAudioPlayBuffer()
    : m_ring(InitialRingBytes, 0)
{
}

CAudioPlayBuffer::~CAudioPlayBuffer()
{
    m_decoded.clear();
}

double CAudioPlayBuffer::TempoOfSpeed(int speed)
{
    static const double tempos[] = {1.0, 1.25, 1.5, 1.75, 2.0};
    return speed >= 1 && speed <= 5 ? tempos[speed - 1] : 1.0;
}

void CAudioPlayBuffer::Reset(const AVStream *audioStream)
{
    // A null stream keeps the earlier time base and still clears the rest.
    if (audioStream)
        m_timeBase = audioStream->time_base;
    {
        std::lock_guard<std::mutex> guard(m_ringLock);
        m_used = m_read = m_write = 0;
        std::fill(m_ring.begin(), m_ring.end(), 0);
    }
    m_clock = 0;
    m_clockStamp = 0;
    m_decoded.clear();
    m_lagStart = 0;
    m_output.assign(OutputFrames * 2, 0.f);
    m_outputPcm.assign(OutputFrames * 2, 0);
    m_soundTouch.setSampleRate(44100);
    m_soundTouch.setChannels(2);
    // SoundTouch starts afresh; the speed the caller chose is applied again
    // with the first frame.
    m_soundTouch.clear();
    m_mode = Mode::Direct;
    m_appliedSpeed = 0;
}

void CAudioPlayBuffer::ResetRing()
{
    std::lock_guard<std::mutex> guard(m_ringLock);
    // The old bytes stay in place; with m_used at 0 they can't be read.
    m_used = m_read = m_write = 0;
}

int CAudioPlayBuffer::RingUsed() const
{
    std::lock_guard<std::mutex> guard(m_ringLock);
    return m_used;
}

int CAudioPlayBuffer::RingCapacity() const
{
    std::lock_guard<std::mutex> guard(m_ringLock);
    return static_cast<int>(m_ring.size());
}

int CAudioPlayBuffer::ReadRing(uint8_t *destination, int &length)
{
    std::lock_guard<std::mutex> guard(m_ringLock);
    if (m_used < 1 || length <= 0) {
        length = 0;
        return -1;
    }
    const int n = std::min(length, m_used);
    const int capacity = static_cast<int>(m_ring.size());
    // The copy splits where the ring wraps: with capacity 20480, m_read 20000 and n 1000, 480
    // bytes come from the end and 520 from the start, and m_read becomes 520.
    const int first = std::min(n, capacity - m_read);
    std::memcpy(destination, m_ring.data() + m_read, first);
    std::memcpy(destination + first, m_ring.data(), n - first);
    m_read = (m_read + n) % capacity;
    m_used -= n;
    length = n;
    return 0;
}

void CAudioPlayBuffer::WriteRing(const uint8_t *source, int length)
{
    if (length <= 0)
        return;
    std::lock_guard<std::mutex> guard(m_ringLock);
    int capacity = static_cast<int>(m_ring.size());
    // A block that does not fit grows the ring, keeping what is queued, so
    // that unread PCM is never overwritten.
    if (capacity < m_used + length) {
        // Three times the need leaves room for later blocks: 20000 queued plus 4096 new gives
        // 72288 bytes. The queued bytes are laid out from offset 0, so both offsets are set anew.
        std::vector<uint8_t> grown(3 * static_cast<size_t>(m_used + length), 0);
        const int first = std::min(m_used, capacity - m_read);
        std::memcpy(grown.data(), m_ring.data() + m_read, first);
        std::memcpy(grown.data() + first, m_ring.data(), m_used - first);
        m_ring.swap(grown);
        m_read = 0;
        m_write = m_used;
        capacity = static_cast<int>(m_ring.size());
    }
    // The free space now holds the whole block, so the wrapped part ends at or before m_read. When
    // the ring is full both offsets are equal, and m_used tells that from empty.
    const int first = std::min(length, capacity - m_write);
    std::memcpy(m_ring.data() + m_write, source, first);
    std::memcpy(m_ring.data(), source + first, length - first);
    m_write = (m_write + length) % capacity;
    m_used += length;
}

void CAudioPlayBuffer::setMode(Mode mode, int speed)
{
    // A speed matters in Speed mode alone. Returning early keeps the samples SoundTouch has
    // buffered between frames; a real change drops them.
    if (mode == m_mode && (mode != Mode::Speed || speed == m_appliedSpeed))
        return;
    m_soundTouch.clear();
    if (mode == Mode::CatchUp) {
        m_soundTouch.setSetting(SETTING_USE_AA_FILTER, 1);
        // Tempo, pitch and rate are all set in both branches, because the previous mode's values
        // would otherwise carry over.
        m_soundTouch.setTempo(1.0);
        m_soundTouch.setPitch(1.0);
        m_soundTouch.setRate(CatchUpRate);
    } else if (mode == Mode::Speed) {
        // At rate 1 nothing is resampled, and the anti-alias filter (cut
        // off at the Nyquist frequency) would only cost a quarter of the
        // stage's time.
        m_soundTouch.setSetting(SETTING_USE_AA_FILTER, 0);
        m_soundTouch.setTempo(TempoOfSpeed(speed));
        m_soundTouch.setPitch(1.0);
        m_soundTouch.setRate(1.0);
        m_appliedSpeed = speed;
    }
    m_mode = mode;
}

void CAudioPlayBuffer::process(const FrameItem &item)
{
    // A stereo frame is 4 bytes, so 4096 bytes give 1024 frames and 2048 values.
    const int frames = item.size / 4;
    const auto *pcm = reinterpret_cast<const int16_t *>(item.data);
    m_input.resize(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames * 2; ++i)
        m_input[i] = pcm[i] * (1.f / 32768.f);
    m_soundTouch.putSamples(m_input.data(), static_cast<unsigned>(frames));
    for (;;) {
        const unsigned got = m_soundTouch.receiveSamples(m_output.data(), OutputFrames);
        if (got == 0)
            break;
        // Rounded half away from zero, as std::round, in a form the
        // compiler turns into vector code.
        for (unsigned i = 0; i < got * 2; ++i) {
            // Clamping comes before the half is added, so the cast stays in range: 1.0 scales to
            // 32768, is clamped to 32767, and 32767.5 truncates to 32767.
            const float value = std::clamp(m_output[i] * 32768.f, -32768.f, 32767.f);
            m_outputPcm[i] = static_cast<int16_t>(value + (value < 0 ? -0.5f : 0.5f));
        }
        WriteRing(reinterpret_cast<const uint8_t *>(m_outputPcm.data()), static_cast<int>(got * 4));
    }
}

void CAudioPlayBuffer::PlayStep(bool live)
{
    FrameItem item;
    if (!m_decoded.pop(item))
        return;
    if (!std::isnan(item.pts)) {
        m_clock = item.pts * av_q2d(m_timeBase);
        m_clockStamp = static_cast<double>(av_gettime());
    }

    // Counted after the pop. Each step that leaves fewer than 81 frames restarts the timer, in
    // milliseconds: if the last such step was at 5000, a step at 6000 is no lag yet and one at
    // 6001 is.
    const int left = m_decoded.count();
    const double now = av_gettime() / 1000.0;
    bool lag = false;
    if (left < LagFrames)
        m_lagStart = now;
    else
        lag = now - m_lagStart > LagMs;

    if (live && lag) {
        setMode(Mode::CatchUp, 0);
        process(item);
    } else {
        // Read once, so that the test and setMode see the same speed even if SetSpeed runs
        // meanwhile.
        const int speed = m_requestedSpeed;
        if (speed == 1) {
            setMode(Mode::Direct, 1);
            WriteRing(item.data, item.size);
        } else {
            setMode(Mode::Speed, speed);
            process(item);
        }
    }
    item.freeData();
}
