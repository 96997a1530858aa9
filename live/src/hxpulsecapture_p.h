#pragma once

#include <QByteArray>
#include <QStringList>

#include <mutex>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// Records one PulseAudio source as interleaved signed 16-bit stereo at
// 44100 Hz (the server converts whatever the source gives).
//
// Why not QAudioInput: Qt 5.15's PulseAudio back-end keeps one connection for
// the whole process and closes it from an exit handler without holding its
// main loop's lock, while that loop's thread still runs; now and then the
// two threads free the same stream and libpulse aborts the process after
// main() has returned. The back-end is loaded by any use of QAudioDeviceInfo,
// so a process that is to exit cleanly must not touch Qt's audio devices.
// Here every connection belongs to one capture and is closed, under its
// loop's lock, when the capture stops.
class HxPulseCapture
{
public:
    HxPulseCapture();
    ~HxPulseCapture();

    // The names of the server's sources, in its order; empty without a
    // server. Blocks for at most a couple of seconds.
    static QStringList sourceNames();

    // Starts recording `source`, keeping at most `bufferBytes` bytes between
    // two reads (the oldest go first). False when no server or no such
    // source answers.
    bool start(const QString &source, int bufferBytes);
    void stop();
    bool isRunning() const { return m_loop != nullptr; }

    // Everything recorded since the last call, in whole frames.
    QByteArray readAll();

private:
    bool connectContext();
    bool connectStream(const QString &source);
    static void onRead(pa_stream *stream, size_t bytes, void *self);
    void append(const void *data, size_t bytes);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    // Between the loop's thread, which appends, and the reader.
    std::mutex m_mutex;
    QByteArray m_buffer;
    int m_limit = 0;

    Q_DISABLE_COPY(HxPulseCapture)
};
