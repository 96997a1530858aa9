// How long the caller waits when the microphone capture of a push starts:
// the live core's capturer (which the push waits for) beside the audio
// library's own start call, which the capturer used to make on the caller's
// thread. Both on the sandbox's virtual microphone; the time until the first
// block of sound arrives is counted for each, so that the sound is seen to
// come as soon as before.
#include "../audio/benchpulse.h"
#include "ratioreporter.h"

#include <hxaudiocapturerwebrtc.h>
#include <hxaudiosink.h>
#include <hxmediasource.h>

#include <conmic.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace {

const char Device[] = "virt_mic_in";

struct FirstBlock : public AudioCaptureObserver
{
    std::atomic<bool> seen {false};
    void AudioCaptureDataIsAvailable(const char *, const void *, int, int, unsigned, unsigned) override
    {
        seen = true;
    }
};

// The events of the GUI thread run while waiting, as in the live core.
bool waitFor(const std::atomic<bool> &flag, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return flag;
}

// A sink that notes the first block the capturer hands on.
class BlockSink : public QObject, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)

public:
    std::atomic<bool> seen {false};
    void presentAudioEvent(HxMediaSource *, qint64, const char *, int) override { seen = true; }
};

void BM_LibraryStartOnTheCaller(benchmark::State &state)
{
    double firstBlockMs = 0;
    for (auto _ : state) {
        FirstBlock observer;
        QElapsedTimer timer;
        timer.start();
        const bool started = StartAudioCapture(0, Device, &observer);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!started || !waitFor(observer.seen, 10000)) {
            state.SkipWithError("the virtual microphone did not start");
            StopAudioCapture(0, Device, &observer);
            return;
        }
        firstBlockMs += timer.nsecsElapsed() / 1e6;
        StopAudioCapture(0, Device, &observer);
    }
    state.counters["first_block_ms"] = firstBlockMs / state.iterations();
}

void BM_LiveCoreCapturerStart(benchmark::State &state)
{
    double firstBlockMs = 0;
    for (auto _ : state) {
        HxAudioCapturerWebRtc capturer;
        BlockSink sink;
        capturer.addSink(&sink);
        capturer.setDeviceName(QString::fromLatin1(Device));
        QElapsedTimer timer;
        timer.start();
        capturer.setActive(true);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!capturer.isActive() || !waitFor(sink.seen, 10000)) {
            state.SkipWithError("the virtual microphone did not start");
            return;
        }
        firstBlockMs += timer.nsecsElapsed() / 1e6;
        capturer.setActive(false);
    }
    state.counters["first_block_ms"] = firstBlockMs / state.iterations();
}

} // namespace

BENCHMARK(BM_LibraryStartOnTheCaller)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LiveCoreCapturerStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    ensureSoundServer(argc, argv);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=false\nHx.*.info=false\nConmic.*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("time the caller is held by the start of the microphone capture\n");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_LiveCoreCapturerStart/iterations:5/manual_time",
                        "BM_LibraryStartOnTheCaller/iterations:5/manual_time", 0.1);
    benchmark::Shutdown();
    return 0;
}

#include "bench_live_capturestart.moc"
