// CPU time per message of HxMqttService receiving 10,000 {"path", "data"}
// messages through the real broker and handing them to 30 attached
// listeners, against a bare libmosquitto subscriber that only counts what
// arrives.
//
// Both receive the same messages on the same topic at QoS 0 from the same
// publisher, a mosquitto_pub process outside this one, at the broker's pace.
// The time measured is the CPU time of this process, so it holds what the
// subscriber side costs and nothing of the publisher or the broker: for the
// bare subscriber, libmosquitto's network thread; for ours, the MMQ client's
// network thread, its hand-over to the owner's thread, the JSON parse and the
// dispatch by path. Wall time would only show the broker's pace.
#include <hxmqttinterface.h>
#include <hxmqttservice.h>

#include "hxtestbroker.h"
#include "hxtestutils.h"

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include <time.h>

namespace {

constexpr int Messages = 10000;
constexpr int Listeners = 30;
const char *const Topic = "bench/chat_1";

HxTestBroker *broker = nullptr;
QTemporaryDir *workDir = nullptr;
std::atomic<long> delivered {0};
// The round's event loop, left once the round's deliveries are all in: the
// owner's thread sleeps in it between batches, as in the client.
QEventLoop *roundLoop = nullptr;
long roundTarget = 0;
// CPU seconds per message of the owner's thread (the JSON parse and the
// dispatch), by whether everyone listens: the rest is the network thread's.
std::vector<double> ownerCpu[2];

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class Listener : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)

public:
    // Like the real listeners: a handful of paths of their own.
    Listener(int index, bool hearsEverything)
    {
        m_paths << QStringLiteral("live/%1/start").arg(index) << QStringLiteral("live/%1/stop").arg(index)
                << QStringLiteral("live/%1/update").arg(index);
        if (hearsEverything)
            m_paths << QStringLiteral("live/all");
    }
    QStringList paths() const override { return m_paths; }
    void onMessage(const QString &, const QJsonObject &data) override
    {
        if (!data.isEmpty() && ++delivered >= roundTarget && roundLoop)
            roundLoop->quit();
    }

private:
    QStringList m_paths;
};

// The messages of one round, one a line as mosquitto_pub -l reads them: each
// for 1 of the 30 listeners, or all on the one path every listener has.
QString messageFile(bool everyone)
{
    const QString file
        = workDir->filePath(everyone ? QStringLiteral("everyone.txt") : QStringLiteral("one.txt"));
    if (QFileInfo::exists(file))
        return file;
    QByteArray lines;
    for (int i = 0; i < Messages; ++i) {
        const QString path
            = everyone ? QStringLiteral("live/all") : QStringLiteral("live/%1/update").arg(i % Listeners);
        lines += QStringLiteral(R"({"path":"%1","data":{"seq":%2,"text":"同学们好","user":"u-%3"}})")
                     .arg(path)
                     .arg(i)
                     .arg(i % 97)
                     .toUtf8()
            + '\n';
    }
    hxtest::writeFile(file, lines);
    return file;
}

// Starts the publisher of one round; it ends once it has sent every line.
void startPublisher(QProcess &publisher, const QString &linesFile)
{
    publisher.setStandardInputFile(linesFile);
    publisher.start(QStringLiteral("mosquitto_pub"),
                    {QStringLiteral("-h"), hxtest::loopbackHost(), QStringLiteral("-p"),
                     QString::number(broker->anonymousPort()), QStringLiteral("-t"),
                     QString::fromLatin1(Topic), QStringLiteral("-q"), QStringLiteral("0"),
                     QStringLiteral("-l")});
}

bool connectService(HxMqttService *service)
{
    service->setPort(broker->anonymousPort());
    service->subscribe(QString::fromLatin1(Topic), 0);
    if (service->isConnectedToHost())
        return true;
    QSignalSpy connected(service, &HxMqttService::connected);
    service->connectToHost();
    return connected.wait(5000);
}

// The subscription is made when the connection comes up: probe until the
// broker delivers, and let the last probes land before the first round.
bool waitUntilDelivering()
{
    const QString probe = workDir->filePath(QStringLiteral("probe.txt"));
    hxtest::writeFile(probe,
                      R"({"path":"live/0/start","data":{"probe":1}})"
                      "\n");
    delivered = 0;
    QElapsedTimer settle;
    settle.start();
    while (delivered == 0 && settle.elapsed() < 5000) {
        QProcess publisher;
        startPublisher(publisher, probe);
        publisher.waitForFinished(5000);
        QTest::qWait(100);
    }
    QTest::qWait(200);
    return delivered > 0;
}

void BM_HxMqttServiceDispatch(benchmark::State &state)
{
    const bool everyone = state.range(0) != 0;
    HxMqttService *service = HxMqttService::instance();
    if (!connectService(service)) {
        state.SkipWithError("cannot connect to the broker");
        return;
    }
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < Listeners; ++i) {
        listeners.push_back(std::make_unique<Listener>(i, everyone));
        service->attach(listeners.back().get());
    }
    if (!waitUntilDelivering()) {
        state.SkipWithError("the broker delivers nothing");
        return;
    }
    const QString lines = messageFile(everyone);
    double ownerSeconds = 0;
    const long perRound = everyone ? long(Messages) * Listeners : Messages;
    roundTarget = perRound;
    for (auto _ : state) {
        delivered = 0;
        QProcess publisher;
        startPublisher(publisher, lines);
        const double ownerBefore = threadCpuSeconds();
        QEventLoop loop;
        roundLoop = &loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        roundLoop = nullptr;
        ownerSeconds += threadCpuSeconds() - ownerBefore;
        publisher.waitForFinished(5000);
        if (delivered < perRound) {
            state.SkipWithError("messages were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
    ownerCpu[everyone].push_back(ownerSeconds / (double(state.iterations()) * Messages));
    // Off the broker again, so that no other run shares its deliveries.
    QSignalSpy disconnected(service, &HxMqttService::disconnected);
    service->disconnectFromHost();
    disconnected.wait(5000);
}
BENCHMARK(BM_HxMqttServiceDispatch)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("everyoneListens")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

struct BareSubscriber
{
    std::mutex mutex;
    std::condition_variable changed;
    long count = 0;
    bool subscribed = false;

    bool waitFor(const std::function<bool()> &condition, int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), condition);
    }
};

mosquitto *connectBare(BareSubscriber *bare)
{
    mosquitto *handle = mosquitto_new("bench-bare", true, bare);
    mosquitto_message_callback_set(handle, [](mosquitto *, void *obj, const mosquitto_message *) {
        auto *self = static_cast<BareSubscriber *>(obj);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (++self->count >= Messages)
            self->changed.notify_all();
    });
    mosquitto_subscribe_callback_set(handle, [](mosquitto *, void *obj, int, int, const int *) {
        auto *self = static_cast<BareSubscriber *>(obj);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->subscribed = true;
        self->changed.notify_all();
    });
    if (mosquitto_connect(handle, "127.0.0.1", broker->anonymousPort(), 60) != MOSQ_ERR_SUCCESS
        || mosquitto_loop_start(handle) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(handle);
        return nullptr;
    }
    mosquitto_subscribe(handle, nullptr, Topic, 0);
    return handle;
}

void BM_BareLibmosquittoSubscriber(benchmark::State &state)
{
    BareSubscriber bare;
    std::unique_ptr<mosquitto, void (*)(mosquitto *)> subscriber(connectBare(&bare), [](mosquitto *handle) {
        mosquitto_disconnect(handle);
        mosquitto_loop_stop(handle, false);
        mosquitto_destroy(handle);
    });
    if (!subscriber || !bare.waitFor([&] { return bare.subscribed; }, 5)) {
        state.SkipWithError("no subscription");
        return;
    }
    const QString lines = messageFile(false);
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(bare.mutex);
            bare.count = 0;
        }
        QProcess publisher;
        startPublisher(publisher, lines);
        const bool all = bare.waitFor([&] { return bare.count >= Messages; }, 20);
        publisher.waitForFinished(5000);
        if (!all) {
            state.SkipWithError("messages were lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(BM_BareLibmosquittoSubscriber)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Console output as usual, plus the process CPU time per message of every
// benchmark by name: the median of its repetitions, which run interleaved
// with the other benchmarks' so that a change of the machine's load falls on
// both sides alike.
class CpuPerMessageReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                m_samples[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/")
                          + run.run_name.args]
                    .push_back(run.cpu_accumulated_time / double(run.iterations) / Messages);
        }
    }
    double median(const std::string &name) const
    {
        const auto it = m_samples.find(name);
        return it == m_samples.end() ? 0 : ::median(it->second);
    }

private:
    std::map<std::string, std::vector<double>> m_samples;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HxTestBroker testBroker;
    broker = &testBroker;
    QTemporaryDir dir;
    workDir = &dir;
    if (!testBroker.start()) {
        std::fprintf(stderr, "mosquitto did not start: %s\n", qPrintable(testBroker.errorString()));
        return 1;
    }
    qputenv("HX_MQTT_HOST", hxtest::loopbackHost().toUtf8());

    // Repetitions interleaved unless the command line says otherwise.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    CpuPerMessageReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.median("BM_BareLibmosquittoSubscriber");
    const std::tuple<const char *, const char *, int> cases[] = {
        {"BM_HxMqttServiceDispatch/everyoneListens:0", "one of 30 listeners hears each message", 0},
        {"BM_HxMqttServiceDispatch/everyoneListens:1", "all 30 listeners hear each message", 1},
    };
    for (const auto &[name, what, everyone] : cases) {
        const double ours = reporter.median(name);
        if (ours <= 0 || bare <= 0) {
            std::printf("HxMqttService, %s: not measured\n", what);
            continue;
        }
        const double ratio = ours / bare;
        std::printf("HxMqttService, %s: %.2f us CPU per message (owner's thread %.2f us); bare libmosquitto "
                    "subscriber: %.2f us; ours / bare = %.2f (target <= 1.5: %s)\n",
                    what, ours * 1e6, median(ownerCpu[everyone]) * 1e6, bare * 1e6, ratio,
                    ratio <= 1.5 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    HxMqttService::instance()->disconnectFromHost();
    return 0;
}

#include "bench_mqttdispatch.moc"
