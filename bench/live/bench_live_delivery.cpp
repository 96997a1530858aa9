// 1280x720 I420 pictures handed from a media SDK callback thread to a sink on
// the GUI thread, against one plain copy of a picture (the least a hop to
// another thread costs); the same pictures delivered on the GUI thread itself
// (no thread hop, no copy) are shown beside them.
//
// Two cross-thread roads are measured:
//   - to an HxVideoSink: HxMediaSource::presentVideoFrame on the SDK thread
//     copies the picture once into the event that carries it;
//   - to a video surface: the SDK's frame callback of a live stream copies it
//     once into the stream's ring of frames and posts a notice; the surface
//     keeps the frame it was shown, as a VideoOutput does. The ring replaces
//     a picture the GUI thread has not shown yet, so this road runs with one
//     picture on the way: more would only be replaced.
//
// Counters: "copies" is 1 when the sink saw another buffer than the
// producer's (0 when it saw the producer's own), and "frame_allocs" the
// allocations of a picture's size made per picture (counted by interposing
// malloc in this program).
#include <hxmediasource.h>
#include <hxpullstream.h>
#include <hxvideosink.h>

#include "hxlivestream_p.h"
#include "hxmediaobject_p.h"
#include "hxmediasource_p.h"

#include <benchmark/benchmark.h>

#include <QAbstractVideoSurface>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QThread>
#include <QVideoSurfaceFormat>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int FrameBytes = Width * Height * 3 / 2;
// Pictures in flight between the SDK thread and the GUI thread, as many as
// the SDK's ring of decoded pictures would let run ahead.
constexpr int InFlight = 3;

std::atomic<long> bigAllocations {0};

} // namespace

extern "C" void *__libc_malloc(size_t size);

// Every allocation of this program passes here; those of a picture's size
// are the copies of pictures.
extern "C" void *malloc(size_t size)
{
    if (size >= size_t(FrameBytes))
        bigAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

namespace {

const QByteArray &picture()
{
    static const QByteArray data = [] {
        QByteArray bytes(FrameBytes, Qt::Uninitialized);
        for (int i = 0; i < FrameBytes; ++i)
            bytes[i] = char((i * 7) >> 3);
        return bytes;
    }();
    return data;
}

class BenchSource : public HxMediaSource
{
    Q_OBJECT

public:
    BenchSource()
        : HxMediaSource(*new HxMediaSourcePrivate, nullptr)
    {
    }
    void present(const char *data, int size) { presentVideoFrame(0, data, size); }

protected:
    bool _q_start() override { return true; }
    void _q_stop() override { }
};

class BenchSink : public QObject, public HxVideoSink
{
    Q_OBJECT
    Q_INTERFACES(HxVideoSink)

public:
    void presentVideoEvent(HxMediaSource *, qint64, const char *data, int size) override
    {
        lastData = data;
        benchmark::DoNotOptimize(data[size - 1]);
        delivered.fetch_add(1, std::memory_order_release);
        if (freeSlots)
            freeSlots->release();
    }
    std::atomic<long> delivered {0};
    const char *lastData = nullptr;
    QSemaphore *freeSlots = nullptr;
};

class BenchSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle
            ? QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_YUV420P}
            : QList<QVideoFrame::PixelFormat> {};
    }
    bool present(const QVideoFrame &frame) override
    {
        QVideoFrame view(frame);
        if (view.map(QAbstractVideoBuffer::ReadOnly)) {
            lastData = reinterpret_cast<const char *>(view.bits());
            benchmark::DoNotOptimize(view.bits()[view.mappedBytes() - 1]);
            view.unmap();
        }
        kept = frame;
        delivered.fetch_add(1, std::memory_order_release);
        if (freeSlots)
            freeSlots->release();
        return true;
    }
    QVideoFrame kept;
    std::atomic<long> delivered {0};
    const char *lastData = nullptr;
    QSemaphore *freeSlots = nullptr;
};

// A live stream whose pictures go to its surface, as while it plays.
class BenchStream : public HxPullStream
{
    Q_OBJECT

public:
    void showPictures() { setStatus(Starting); }
    void *user() const { return d_ptr->user(); }
};

// The SDK's side: a thread that hands over pictures as fast as the GUI
// thread takes them, with at most InFlight on the way.
class SdkThread
{
public:
    SdkThread(QSemaphore &freeSlots, std::function<void()> handOver)
        : m_slots(freeSlots)
        , m_handOver(std::move(handOver))
        , m_thread([this] { run(); })
    {
    }
    ~SdkThread()
    {
        m_stop = true;
        m_slots.release(InFlight);
        m_thread.join();
    }

private:
    void run()
    {
        while (true) {
            m_slots.acquire();
            if (m_stop)
                return;
            m_handOver();
        }
    }

    QSemaphore &m_slots;
    std::function<void()> m_handOver;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Runs the GUI thread's event loop until `counter` reaches `target`.
void deliverUntil(const std::atomic<long> &counter, long target)
{
    while (counter.load(std::memory_order_acquire) < target)
        QCoreApplication::sendPostedEvents();
}

void report(benchmark::State &state, long frames, long allocations, bool copied)
{
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(int64_t(frames) * FrameBytes);
    state.counters["copies"] = copied ? 1 : 0;
    state.counters["frame_allocs"] = frames > 0 ? double(allocations) / double(frames) : 0;
}

void BM_SinkOnTheSameThread(benchmark::State &state)
{
    BenchSource source;
    BenchSink sink;
    source.addSink(&sink);
    const QByteArray &frame = picture();
    const long allocationsBefore = bigAllocations.load();
    for (auto _ : state)
        source.present(frame.constData(), frame.size());
    report(state, sink.delivered.load(), bigAllocations.load() - allocationsBefore,
           sink.lastData != frame.constData());
}
BENCHMARK(BM_SinkOnTheSameThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SinkFromSdkThread(benchmark::State &state)
{
    BenchSource source;
    BenchSink sink;
    source.addSink(&sink);
    QSemaphore freeSlots(InFlight);
    sink.freeSlots = &freeSlots;
    const QByteArray &frame = picture();
    const long allocationsBefore = bigAllocations.load();
    long target = 0;
    {
        SdkThread sdk(freeSlots, [&] { source.present(frame.constData(), frame.size()); });
        for (auto _ : state)
            deliverUntil(sink.delivered, ++target);
    }
    const long frames = sink.delivered.load();
    report(state, target, bigAllocations.load() - allocationsBefore, sink.lastData != frame.constData());
    QCoreApplication::sendPostedEvents(); // what the SDK thread sent ahead
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_SinkFromSdkThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SurfaceFromSdkThread(benchmark::State &state)
{
    BenchStream stream;
    BenchSurface surface;
    stream.setSurface(&surface);
    stream.showPictures();
    QSemaphore freeSlots(1);
    surface.freeSlots = &freeSlots;
    const QByteArray &frame = picture();
    void *user = stream.user();
    long allocationsBefore = 0;
    long target = 0;
    {
        SdkThread sdk(freeSlots, [&] {
            HxLiveStreamPrivate::captureVideoYuv(nullptr, frame.constData(), Width, Height, 0, user);
        });
        // The ring's slots get their storage with the first pictures.
        constexpr long WarmUp = 4;
        target = WarmUp;
        deliverUntil(surface.delivered, target);
        allocationsBefore = bigAllocations.load();
        for (auto _ : state)
            deliverUntil(surface.delivered, ++target);
        target -= WarmUp;
    }
    report(state, target, bigAllocations.load() - allocationsBefore, surface.lastData != frame.constData());
    QCoreApplication::sendPostedEvents();
}
BENCHMARK(BM_SurfaceFromSdkThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One plain copy of a picture into a buffer that exists: the least a thread
// hop with a copy can cost.
void BM_OnePictureCopy(benchmark::State &state)
{
    QByteArray target(FrameBytes, Qt::Uninitialized);
    const QByteArray &frame = picture();
    for (auto _ : state) {
        std::memcpy(target.data(), frame.constData(), size_t(FrameBytes));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * FrameBytes);
}
BENCHMARK(BM_OnePictureCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

class TimesReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find('/')); // without "/real_time"
            times[name] = run.real_accumulated_time / double(run.iterations);
        }
    }
    void ratio(const char *ours, const char *reference) const
    {
        const auto a = times.find(ours);
        const auto b = times.find(reference);
        if (a == times.end() || b == times.end() || b->second <= 0)
            return;
        std::printf("%s: %.2f us a picture, %.1f times %s (%.3f us)\n", ours, a->second * 1e6,
                    a->second / b->second, reference, b->second * 1e6);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The sinks' comings and goings and the SDK's start-up, not the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=false\nHx.*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // Keeps the SDK up across the benchmarks, as a process's media graph does.
        BenchSource keeper;
        TimesReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Against the one copy a thread hop cannot avoid. The same-thread
        // delivery is our own code with the hop left out, not an anchor, so
        // it is shown above only, with no ratio.
        reporter.ratio("BM_SinkFromSdkThread", "BM_OnePictureCopy");
        reporter.ratio("BM_SurfaceFromSdkThread", "BM_OnePictureCopy");
    }
    benchmark::Shutdown();
    return 0;
}

#include "bench_live_delivery.moc"
