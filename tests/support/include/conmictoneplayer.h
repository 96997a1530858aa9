/*
 * Generates a sine on a background thread and writes it to a PulseAudio playback stream. The
 * constructor opens the stream and starts the thread only if that worked. The destructor sets the
 * stop flag, joins the thread and only then frees the stream, so no write can reach a freed one.
 */
#pragma once

#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Plays a steady stereo sine into a PulseAudio sink (the test daemon's
// "virt_mic", whose monitor feeds the virtual microphone "virt_mic_in") until
// it is destroyed. Paced by the sound server itself.
class ConmicTonePlayer
{
public:
    explicit ConmicTonePlayer(const char *sink = "virt_mic", double frequency = 1000, int amplitude = 8000)
    {
        pa_sample_spec spec {};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = 48000;
        spec.channels = 2;
        int error = 0;
        m_stream = pa_simple_new(nullptr, "conmic-test", PA_STREAM_PLAYBACK, sink, "tone", &spec, nullptr,
                                 nullptr, &error);
        if (!m_stream)
            return;
        m_thread = std::thread([this, frequency, amplitude] {
            std::vector<short> block(480 * 2);
            // Counts on across blocks to keep the phase continuous. At 1000 Hz a period is 48
            // samples, so a 480-frame block (10 ms) holds ten.
            long long sample = 0;
            while (!m_stop) {
                for (size_t i = 0; i < block.size() / 2; ++i, ++sample) {
                    const short value
                        = short(amplitude * std::sin(2 * M_PI * frequency * double(sample) / 48000.0));
                    block[2 * i] = value;
                    block[2 * i + 1] = value;
                }
                int error = 0;
                // Blocks while the server's buffer is full, which paces the loop; an error ends
                // the thread.
                if (pa_simple_write(m_stream, block.data(), block.size() * sizeof(short), &error) < 0)
                    break;
            }
        });
    }
    ~ConmicTonePlayer()
    {
        m_stop = true;
        // No thread exists if the stream failed to open, and joining then would throw.
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }

    bool isPlaying() const { return m_stream != nullptr; }

private:
    pa_simple *m_stream = nullptr;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};
