/*
 * Records a PulseAudio source on a threaded main loop of its own and hands the bytes to whoever
 * calls readAll(). start() brings up loop, context and stream in that order, blocking on state
 * changes that the callbacks signal; stop() takes them down in reverse and also clears away a
 * start that failed half-way. The loop's thread appends fragments through onRead(), so the byte
 * buffer has a mutex, while the loop's own lock covers the libpulse objects. Listing the sources
 * is separate: it drives a short-lived plain loop on the calling thread.
 */
#include "hxpulsecapture_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <pulse/pulseaudio.h>

namespace {

constexpr int BytesPerFrame = 4; // two 16-bit channels
constexpr int ConnectTimeoutMs = 2000;
// Fragments of about 50 ms: the reader takes them every 500 ms.
constexpr uint32_t FragmentBytes = 44100 / 20 * BytesPerFrame;

QByteArray clientName()
{
    const QString name = QCoreApplication::applicationName();
    return (name.isEmpty() ? QStringLiteral("HxAudioCapturer") : name).toUtf8();
}

// Waits, with the loop locked, until `ready` is true or `failed` is;
// the state callbacks signal the loop.
template<class Ready, class Failed> bool waitFor(pa_threaded_mainloop *loop, Ready ready, Failed failed)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (failed() || clock.elapsed() > ConnectTimeoutMs)
            return false;
        pa_threaded_mainloop_wait(loop);
    }
    return true;
}

void signalLoop(void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

// Runs a plain main loop on this thread until `done` says so or the
// context fails; no thread of libpulse is involved.
template<class Done> bool iterate(pa_mainloop *loop, pa_context *context, Done done)
{
    // In microseconds. The poll returns after at most 50 ms even when nothing happens, so the
    // state and the deadline are checked again.
    constexpr int SliceUs = 50 * 1000;
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) || clock.elapsed() > ConnectTimeoutMs)
            return false;
        if (pa_mainloop_prepare(loop, SliceUs) < 0 || pa_mainloop_poll(loop) < 0
            || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

} // namespace

HxPulseCapture::HxPulseCapture() = default;

HxPulseCapture::~HxPulseCapture()
{
    stop();
}

QStringList HxPulseCapture::sourceNames()
{
    QStringList names;
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), clientName().constData());
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0
        && iterate(loop, context, [&] { return pa_context_get_state(context) == PA_CONTEXT_READY; })) {
        bool listed = false;
        // The callback converts to a plain function pointer and so cannot capture; both results
        // reach it through the user pointer.
        struct Listing
        {
            QStringList *names;
            bool *listed;
        } listing {&names, &listed};
        pa_operation *operation = pa_context_get_source_info_list(
            context,
            [](pa_context *, const pa_source_info *info, int eol, void *user) {
                auto *listing = static_cast<Listing *>(user);
                // The last call has eol set and carries no source. A negative eol reports an error
                // and ends the listing too, so the wait below does not hang on it.
                if (eol)
                    *listing->listed = true;
                else if (info && info->name)
                    listing->names->append(QString::fromUtf8(info->name));
            },
            &listing);
        if (operation) {
            iterate(loop, context, [&] { return listed; });
            pa_operation_unref(operation);
        }
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return names;
}

bool HxPulseCapture::start(const QString &source, int bufferBytes)
{
    if (m_loop)
        return true;
    // Cut down to whole frames: 1002 bytes become 1000. append() relies on this to keep left and
    // right in step.
    m_limit = bufferBytes - bufferBytes % BytesPerFrame;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        stop();
        return false;
    }
    pa_threaded_mainloop_lock(m_loop);
    const bool started = connectContext() && connectStream(source);
    pa_threaded_mainloop_unlock(m_loop);
    // Only after the unlock above, because stop() takes the lock itself and then joins the loop's
    // thread.
    if (!started)
        stop();
    return started;
}

bool HxPulseCapture::connectContext()
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), clientName().constData());
    if (!m_context)
        return false;
    pa_context_set_state_callback(
        m_context, [](pa_context *, void *loop) { signalLoop(loop); }, m_loop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return false;
    return waitFor(
        m_loop, [this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; },
        [this] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); });
}

bool HxPulseCapture::connectStream(const QString &source)
{
    const pa_sample_spec spec {PA_SAMPLE_S16LE, 44100, 2};
    m_stream = pa_stream_new(m_context, "capture", &spec, nullptr);
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(
        m_stream, [](pa_stream *, void *loop) { signalLoop(loop); }, m_loop);
    pa_stream_set_read_callback(m_stream, &HxPulseCapture::onRead, this);
    pa_buffer_attr attributes {};
    // All bits set leaves the maximum length to the server; only the fragment size is asked for.
    attributes.maxlength = uint32_t(-1);
    attributes.fragsize = FragmentBytes;
    const QByteArray name = source.toUtf8();
    if (pa_stream_connect_record(m_stream, name.constData(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        return false;
    return waitFor(
        m_loop, [this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; },
        [this] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)); });
}

void HxPulseCapture::stop()
{
    if (!m_loop)
        return;
    // Everything is closed with the loop locked, and the loop's thread ends
    // before its objects are freed.
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        // With the callbacks gone first, the disconnect cannot call back into this object.
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    // The lock must be released before the stop, which waits for the loop's thread; that thread
    // needs the lock to finish.
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    std::lock_guard<std::mutex> locker(m_mutex);
    m_buffer.clear();
}

QByteArray HxPulseCapture::readAll()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    QByteArray bytes;
    // The swap leaves an empty buffer behind and copies nothing, so the loop's thread is held up
    // only briefly.
    bytes.swap(m_buffer);
    return bytes;
}

void HxPulseCapture::onRead(pa_stream *stream, size_t, void *self)
{
    const void *data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        // Zero bytes means that nothing is queued; there is then no fragment to drop.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole (no data) is skipped.
        if (data)
            static_cast<HxPulseCapture *>(self)->append(data, bytes);
        // Needed for a hole as well: without it the next peek would return the same fragment.
        pa_stream_drop(stream);
    }
}

void HxPulseCapture::append(const void *data, size_t bytes)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    m_buffer.append(static_cast<const char *>(data), int(bytes));
    // The cut at the front is rounded up to whole frames. An excess of 8 removes 8 bytes; an
    // excess of 6 gives (4 - 2) % 4 = 2 more, so 8 again. A partial cut would swap the channels
    // for the rest of the recording.
    const int excess = m_buffer.size() - m_limit;
    if (excess > 0)
        m_buffer.remove(0, excess + (BytesPerFrame - excess % BytesPerFrame) % BytesPerFrame);
}
