// The device factory's construction with 16 more sinks and 16 more sources
// on the server, against what `pactl list sinks` plus `pactl list sources`
// ask the server, made by a plain client in this process on a connection it
// keeps open: the sink list, then the source list, each entry's name and
// description kept. The factory, too, uses a connection that is already
// open (its first construction, which connects, is printed apart), so
// neither side pays a process start or a connection set-up.
#include "benchinterleave.h"
#include "benchpulse.h"
#include "hxaudiodevicefactory.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <string>
#include <vector>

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

// The anchor's own connection, on a threaded main loop as a client would
// keep it.
struct PlainClient
{
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    std::vector<std::string> names;

    bool connect()
    {
        loop = pa_threaded_mainloop_new();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "bench");
        pa_context_set_state_callback(
            context,
            [](pa_context *, void *l) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(l), 0);
            },
            loop);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
            || pa_threaded_mainloop_start(loop) < 0)
            return false;
        pa_threaded_mainloop_lock(loop);
        pa_context_state_t state;
        while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            pa_threaded_mainloop_wait(loop);
        pa_threaded_mainloop_unlock(loop);
        return state == PA_CONTEXT_READY;
    }

    ~PlainClient()
    {
        if (loop)
            pa_threaded_mainloop_stop(loop);
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
    }

    void wait(pa_operation *operation)
    {
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop);
        pa_operation_unref(operation);
    }

    template<typename Info> static void keep(pa_context *, const Info *info, int eol, void *self)
    {
        auto *client = static_cast<PlainClient *>(self);
        if (eol == 0 && info) {
            client->names.emplace_back(info->name ? info->name : "");
            client->names.emplace_back(info->description ? info->description : "");
        }
        pa_threaded_mainloop_signal(client->loop, 0);
    }

    // pactl's two listings, one after the other.
    size_t listSinksAndSources()
    {
        names.clear();
        pa_threaded_mainloop_lock(loop);
        wait(pa_context_get_sink_info_list(context, &keep<pa_sink_info>, this));
        wait(pa_context_get_source_info_list(context, &keep<pa_source_info>, this));
        pa_threaded_mainloop_unlock(loop);
        return names.size() / 2;
    }
};

PlainClient *plainClient = nullptr;

void BM_PlainClientListSinksAndSources(benchmark::State &state)
{
    size_t devices = 0;
    for (auto _ : state)
        devices = plainClient->listSinksAndSources();
    state.counters["devices"] = double(devices);
}

BENCHMARK(BM_FactoryConstruction)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_PlainClientListSinksAndSources)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->UseRealTime();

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
    hxbench::initializeInterleaved(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    loadDevices();
    // The first construction also connects to the server; shown apart.
    QElapsedTimer first;
    first.start();
    delete HxAudioDeviceFactory::instance();
    std::printf("first construction, connecting included: %.2f ms\n", first.nsecsElapsed() / 1e6);
    PlainClient client;
    if (!client.connect()) {
        std::fprintf(stderr, "no sound server for the plain client\n");
        return 1;
    }
    plainClient = &client;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_FactoryConstruction/min_time:0.500/real_time",
                        "BM_PlainClientListSinksAndSources/min_time:0.500/real_time", 1.0);
    benchmark::Shutdown();
    return 0;
}
