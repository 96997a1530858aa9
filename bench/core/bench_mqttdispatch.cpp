// 10,000 {"path", "data"} messages through the real broker to HxMqttService
// with 30 attached listeners, against a bare libmosquitto subscriber that only
// counts what arrives. Both get the same publisher, topic and QoS 0; the
// difference is our client's hand-over to the owner's thread, the JSON parse
// and the dispatch by path.
#include <hxmqttinterface.h>
#include <hxmqttservice.h>

#include "hxtestbroker.h"
#include "hxtestutils.h"

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

constexpr int Messages = 10000;
constexpr int Listeners = 30;
const char *const Topic = "bench/chat_1";

HxTestBroker *broker = nullptr;
std::atomic<long> delivered {0};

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
        if (!data.isEmpty())
            ++delivered;
    }

private:
    QStringList m_paths;
};

struct Mosquitto
{
    mosquitto *handle = nullptr;
    explicit Mosquitto(const char *id) { handle = mosquitto_new(id, true, this); }
    ~Mosquitto()
    {
        mosquitto_disconnect(handle);
        mosquitto_loop_stop(handle, false);
        mosquitto_destroy(handle);
    }
    bool connect()
    {
        return mosquitto_connect(handle, "127.0.0.1", broker->anonymousPort(), 60) == MOSQ_ERR_SUCCESS
            && mosquitto_loop_start(handle) == MOSQ_ERR_SUCCESS;
    }
};

Mosquitto &publisher()
{
    static Mosquitto client("bench-publisher");
    static const bool connected = client.connect();
    Q_UNUSED(connected);
    return client;
}

// The messages of one round: 1 in 30 paths each, or the one path every
// listener has.
QList<QByteArray> payloads(bool everyone)
{
    QList<QByteArray> result;
    for (int i = 0; i < Messages; ++i) {
        const QString path
            = everyone ? QStringLiteral("live/all") : QStringLiteral("live/%1/update").arg(i % Listeners);
        result << QStringLiteral(R"({"path":"%1","data":{"seq":%2,"text":"同学们好","user":"u-%3"}})")
                      .arg(path)
                      .arg(i)
                      .arg(i % 97)
                      .toUtf8();
    }
    return result;
}

void publishAll(const QList<QByteArray> &messages)
{
    for (const QByteArray &payload : messages)
        mosquitto_publish(publisher().handle, nullptr, Topic, payload.size(), payload.constData(), 0, false);
}

void BM_HxMqttServiceDispatch(benchmark::State &state)
{
    const bool everyone = state.range(0) != 0;
    HxMqttService *service = HxMqttService::instance();
    service->setPort(broker->anonymousPort());
    service->subscribe(QString::fromLatin1(Topic), 0);
    if (!service->isConnectedToHost()) {
        QSignalSpy connected(service, &HxMqttService::connected);
        service->connectToHost();
        if (!connected.wait(5000)) {
            state.SkipWithError("cannot connect to the broker");
            return;
        }
    }
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < Listeners; ++i) {
        listeners.push_back(std::make_unique<Listener>(i, everyone));
        service->attach(listeners.back().get());
    }
    // The subscription is made when the connection comes up; wait until the
    // broker delivers before the first round.
    const QByteArray probe = R"({"path":"live/0/start","data":{"probe":1}})";
    QElapsedTimer settle;
    settle.start();
    delivered = 0;
    while (delivered == 0 && settle.elapsed() < 5000) {
        publishAll({probe});
        QTest::qWait(100);
    }
    QTest::qWait(200); // probes still on their way

    const QList<QByteArray> messages = payloads(everyone);
    const long perRound = everyone ? long(Messages) * Listeners : Messages;
    for (auto _ : state) {
        delivered = 0;
        publishAll(messages);
        QElapsedTimer timer;
        timer.start();
        while (delivered < perRound && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (delivered < perRound) {
            state.SkipWithError("messages were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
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
    ->MinTime(2.0)
    ->UseRealTime();

std::mutex bareMutex;
std::condition_variable bareChanged;
long bareCount = 0;
bool bareSubscribed = false;

void BM_BareLibmosquittoSubscriber(benchmark::State &state)
{
    Mosquitto subscriber("bench-bare");
    mosquitto_message_callback_set(subscriber.handle, [](mosquitto *, void *, const mosquitto_message *) {
        std::lock_guard<std::mutex> lock(bareMutex);
        if (++bareCount >= Messages)
            bareChanged.notify_all();
    });
    mosquitto_subscribe_callback_set(subscriber.handle, [](mosquitto *, void *, int, int, const int *) {
        std::lock_guard<std::mutex> lock(bareMutex);
        bareSubscribed = true;
        bareChanged.notify_all();
    });
    if (!subscriber.connect()) {
        state.SkipWithError("cannot connect to the broker");
        return;
    }
    mosquitto_subscribe(subscriber.handle, nullptr, Topic, 0);
    {
        std::unique_lock<std::mutex> lock(bareMutex);
        if (!bareChanged.wait_for(lock, std::chrono::seconds(5), [] { return bareSubscribed; })) {
            state.SkipWithError("no subscription");
            return;
        }
    }
    const QList<QByteArray> messages = payloads(false);
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(bareMutex);
            bareCount = 0;
        }
        publishAll(messages);
        std::unique_lock<std::mutex> lock(bareMutex);
        if (!bareChanged.wait_for(lock, std::chrono::seconds(20), [] { return bareCount >= Messages; })) {
            state.SkipWithError("messages were lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(BM_BareLibmosquittoSubscriber)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Console output as usual, plus messages per second by benchmark name.
class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                rates[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/") + run.run_name.args]
                    = Messages * double(run.iterations) / run.real_accumulated_time;
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HxTestBroker testBroker;
    broker = &testBroker;
    if (!testBroker.start()) {
        std::fprintf(stderr, "mosquitto did not start: %s\n", qPrintable(testBroker.errorString()));
        return 1;
    }
    qputenv("HX_MQTT_HOST", hxtest::loopbackHost().toUtf8());

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.rates["BM_BareLibmosquittoSubscriber"];
    const std::pair<const char *, const char *> cases[] = {
        {"BM_HxMqttServiceDispatch/everyoneListens:0", "one of 30 listeners hears each message"},
        {"BM_HxMqttServiceDispatch/everyoneListens:1", "all 30 listeners hear each message"},
    };
    for (const auto &entry : cases) {
        const double ours = reporter.rates[entry.first];
        std::printf("HxMqttService, %s: %.0f messages/s; bare libmosquitto subscriber: %.0f messages/s; "
                    "ours / bare = %.2f\n",
                    entry.second, ours, bare, bare > 0 ? ours / bare : 0.0);
    }
    benchmark::Shutdown();
    HxMqttService::instance()->disconnectFromHost();
    return 0;
}

#include "bench_mqttdispatch.moc"
