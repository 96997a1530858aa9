// The device factory's construction with 16 more sinks and 16 more sources
// on the server, against listing the same server with `pactl list sinks`
// plus `pactl list sources`.
#include "benchpulse.h"
#include "hxaudiodevicefactory.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

namespace {

const int extra = 16;

void BM_FactoryConstruction(benchmark::State &state)
{
    int devices = 0;
    for (auto _ : state) {
        HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
        devices = factory->inputAudioDevices()->rowCount() + factory->outputAudioDevices()->rowCount();
        delete factory;
    }
    state.counters["devices"] = devices;
}

void BM_PactlListSinksAndSources(benchmark::State &state)
{
    int bytes = 0;
    for (auto _ : state)
        bytes = pactl({"list", "sinks"}).size() + pactl({"list", "sources"}).size();
    state.counters["bytes"] = bytes;
}

BENCHMARK(BM_FactoryConstruction)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_PactlListSinksAndSources)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void loadDevices()
{
    for (int i = 0; i < extra; ++i) {
        pactl({"load-module", "module-null-sink", QString("sink_name=bench_sink%1").arg(i),
               QString("sink_properties=device.description=BenchSpeaker%1").arg(i)});
        pactl({"load-module", "module-remap-source", QString("master=bench_sink%1.monitor").arg(i),
               QString("source_name=bench_source%1").arg(i),
               QString("source_properties=device.description=BenchMic%1").arg(i)});
    }
}

} // namespace

int main(int argc, char **argv)
{
    ensureSoundServer(argc, argv);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=false\nHx.*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    loadDevices();
    // The first construction also connects to the server; shown apart.
    QElapsedTimer first;
    first.start();
    delete HxAudioDeviceFactory::instance();
    std::printf("first construction, connecting included: %.2f ms\n", first.nsecsElapsed() / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_FactoryConstruction/min_time:2.000/real_time",
                        "BM_PactlListSinksAndSources/min_time:2.000/real_time", 1.0);
    benchmark::Shutdown();
    return 0;
}
