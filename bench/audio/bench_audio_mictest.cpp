// The microphone test for 30 s at 48 kHz stereo (capture, level, WAV file)
// against parec recording the same source to a WAV file with the same format
// and the same 20 ms fragments: CPU time of each over the same 30 s of sound,
// one after the other and then both at the same time.
#include "benchpulse.h"
#include "hxaudiodevicefactory.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const int seconds = 30;

QString folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

void waitEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_MicrophoneTest30s(benchmark::State &state)
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    int levels = 0;
    const QMetaObject::Connection counting
        = QObject::connect(factory, &HxAudioDeviceFactory::sig_inputdbChanged, [&](double) { ++levels; });
    for (auto _ : state) {
        const QString file = folder() + "/mictest.wav";
        const double before = selfCpuSeconds();
        factory->start("VirtualMic", file);
        waitEvents(seconds * 1000 - 100);
        if (qEnvironmentVariableIsSet("HX_BENCH_THREADS")) {
            for (const QString &task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile comm("/proc/self/task/" + task + "/comm");
                comm.open(QIODevice::ReadOnly);
                std::printf("%s %.3f\n", comm.readAll().trimmed().constData(), threadCpuSeconds(task));
            }
        }
        waitEvents(100);
        factory->stop("VirtualMic");
        state.SetIterationTime(selfCpuSeconds() - before);
        state.counters["wav_bytes"] = QFileInfo(file).size();
    }
    // The count lives on this frame: the next benchmark's levels must not
    // reach it.
    QObject::disconnect(counting);
    state.counters["levels"] = levels;
}

void startParec(QProcess *parec)
{
    parec->start("parec",
                 {"--device=virt_mic_in", "--file-format=wav", "--format=s16le", "--rate=48000",
                  "--channels=2", "--latency-msec=20", folder() + "/parec.wav"});
    parec->waitForStarted();
}

void BM_ParecWav30s(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess parec;
        startParec(&parec);
        waitEvents(seconds * 1000);
        state.SetIterationTime(processCpuSeconds(pid_t(parec.processId())));
        parec.terminate();
        parec.waitForFinished();
        state.counters["wav_bytes"] = QFileInfo(folder() + "/parec.wav").size();
    }
}

// Both at once over the same 30 s, so that both meet the same load of a
// shared machine; the time is ours, parec's is a counter beside it.
double besideRatio = 0;

void BM_MicrophoneTestBesideParec30s(benchmark::State &state)
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    for (auto _ : state) {
        QProcess parec;
        startParec(&parec);
        const double before = selfCpuSeconds();
        factory->start("VirtualMic", folder() + "/beside.wav");
        waitEvents(seconds * 1000);
        factory->stop("VirtualMic");
        const double ours = selfCpuSeconds() - before;
        const double theirs = processCpuSeconds(pid_t(parec.processId()));
        parec.terminate();
        parec.waitForFinished();
        state.SetIterationTime(ours);
        state.counters["parec_ms"] = theirs * 1000;
        besideRatio = theirs > 0 ? ours / theirs : 0;
    }
}

BENCHMARK(BM_MicrophoneTest30s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParecWav30s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MicrophoneTestBesideParec30s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ensureSoundServer(argc, argv);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=false\nHx.*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A tone into the sink that feeds "VirtualMic" for both runs.
    const QString tone = folder() + "/tone.wav";
    QProcess::execute("ffmpeg",
                      {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(4 * seconds), "-ac",
                       "2", tone});
    QProcess player;
    player.start("paplay", {"--device=virt_mic", tone});
    player.waitForStarted();
    std::printf("CPU seconds over %d s of sound (reported as time)\n", seconds);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_MicrophoneTest30s/iterations:1/manual_time",
                        "BM_ParecWav30s/iterations:1/manual_time", 1.5);
    if (besideRatio > 0)
        std::printf("ratio at the same time, ours / parec = %.2f (target <= 1.5: %s)\n", besideRatio,
                    besideRatio <= 1.5 ? "met" : "MISSED");
    player.kill();
    player.waitForFinished();
    benchmark::Shutdown();
    return 0;
}
