// Board messages at 1,000 a second for 10 s, published on the local broker
// into the chat kernel's student board, with the cache's batches and no
// view: the time from each publish to its row's signalDataAdded (50th, 95th
// and 99th percentile, target: the 95th under 50 ms), and the CPU time of
// this process per message beside a bare libmosquitto subscriber on the same
// broker that parses the same JSON into a map (target: within 2x). The two
// take turns, HX_BENCH_ROUNDS times (3), which of them first alternating,
// so that both meet the same load; the figures are the medians of the
// rounds.
//
// The publisher is this program again in a process of its own, so that its
// work is not counted: it sends on a fixed schedule and writes the moment of
// each publish (CLOCK_MONOTONIC, microseconds) as the message's id, which
// the row carries. Each message holds a text, a face and an image element;
// the picture is on disk already, as after its first download.
#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxdiscusslistviewdata.h"
#include "hxdiscusslistviewhandler.h"
#include "hxlistmodel.h"
#include "hxmqttservice.h"

#include <benchwait.h>

#include <hxtestbroker.h>
#include <hxtesthttpserver.h>
#include <hxtestutils.h>

#include <mosquitto.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int Rate = 1000;
constexpr int Seconds = 10;
constexpr int Messages = Rate * Seconds;
const char *const Topic = "chat_r1";

qint64 nowMicros()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

QByteArray message(int seq, qint64 sentMicros)
{
    const QJsonArray content {
        QJsonObject {{"type", "text"}, {"data", QStringLiteral("老师，第%1题我还是不太懂").arg(seq % 20)}},
        QJsonObject {{"type", "face"}, {"data", QStringLiteral("face_%1.png").arg(seq % 8 + 1)}},
        QJsonObject {{"type", "image"}, {"data", "http://x/ChatPictures/bench_small.png,1,1"}}};
    const QJsonObject data {{"nickname", QStringLiteral("学生%1").arg(seq % 300)},
                            {"uuid", QStringLiteral("s%1").arg(seq % 300)},
                            {"id", double(sentMicros)},
                            {"user_type", "student"},
                            {"time", "2020-03-11 09:30:05"},
                            {"content", content}};
    const QJsonObject envelope {{"path", "chat/student_message_create"}, {"data", data}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// The publisher process: the messages on a fixed schedule, at QoS 1 as the
// classroom server sends them. libmosquitto keeps no more than 20 of them
// unacknowledged and holds the rest back; a disconnect drops what it holds,
// which under load was the last few of a round: it leaves once the broker
// has taken every message (or after a bound, saying how many it had not).
int publish(int port)
{
    mosquitto_lib_init();
    std::atomic<int> acknowledged {0};
    mosquitto *handle = mosquitto_new(nullptr, true, &acknowledged);
    if (!handle)
        return 1;
    mosquitto_publish_callback_set(handle, [](mosquitto *, void *obj, int) {
        ++*static_cast<std::atomic<int> *>(obj);
    });
    if (mosquitto_connect(handle, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS
        || mosquitto_loop_start(handle) != MOSQ_ERR_SUCCESS)
        return 1;
    timespec next {};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int seq = 0; seq < Messages; ++seq) {
        next.tv_nsec += 1000000000 / Rate;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        const QByteArray payload = message(seq, nowMicros());
        mosquitto_publish(handle, nullptr, Topic, payload.size(), payload.constData(), 1, false);
    }
    const qint64 deadline = nowMicros() + 20 * 1000000;
    while (acknowledged < Messages && nowMicros() < deadline) {
        const timespec pause {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    if (acknowledged < Messages)
        std::fprintf(stderr, "publisher: the broker acknowledged %d of %d messages\n", acknowledged.load(),
                     Messages);
    mosquitto_disconnect(handle);
    mosquitto_loop_stop(handle, false);
    mosquitto_destroy(handle);
    return 0;
}

bool startPublisher(QProcess &publisher, int port)
{
    publisher.setProcessChannelMode(QProcess::ForwardedChannels);
    publisher.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--publish"), QString::number(port)});
    return publisher.waitForStarted(5000);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return benchwait::waitFor(done, timeoutMs, 5);
}

struct Outcome
{
    int received = 0;
    double cpuPerMessage = 0;
    std::vector<qint64> latencies;
};

double percentile(std::vector<qint64> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values[std::min(values.size() - 1, size_t(p * double(values.size())))]) / 1000.0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Outcome runKernel(const HxTestBroker &broker)
{
    Outcome outcome;
    HxMqttService *service = HxMqttService::instance();
    service->setPort(broker.anonymousPort());
    // A client id of its own each round: the broker keeps a session's QoS 1
    // messages for its next connection, which would hand this round the
    // messages the bare subscriber's round was sent.
    static int run = 0;
    service->setClientId(
        QStringLiteral("bench-board-%1-%2").arg(QCoreApplication::applicationPid()).arg(++run));
    service->subscribe(QString::fromLatin1(Topic), 2);
    QSignalSpy connected(service, &HxMqttService::connected);
    service->connectToHost();
    if (!connected.wait(5000))
        return outcome;
    HxChatKernel kernel;
    kernel.setUserID(QStringLiteral("t1"));
    kernel.setUserName(QStringLiteral("Teacher Li"));
    kernel.setUserType(QStringLiteral("teacher"));
    kernel.setRoomID(QStringLiteral("r1"));
    HxDiscussListViewHandler *board = kernel.studentDiscussListViewHandler();
    auto *rows = static_cast<HxListModel<HxDiscussListViewData> *>(board->discussDatas());
    outcome.latencies.reserve(Messages);
    QObject::connect(board, &HxDiscussListViewHandler::signalDataAdded, board, [&](const QString &userID) {
        // Time separators come with no sender.
        if (userID.isEmpty() || rows->size() == 0)
            return;
        outcome.latencies.push_back(nowMicros() - rows->at(rows->size() - 1)->messageID());
        ++outcome.received;
    });
    QProcess publisher;
    const double before = cpuSeconds();
    if (!startPublisher(publisher, broker.anonymousPort()))
        return outcome;
    waitFor([&] { return outcome.received >= Messages; }, (Seconds + 20) * 1000);
    outcome.cpuPerMessage = (cpuSeconds() - before) / std::max(1, outcome.received);
    publisher.waitForFinished(10000);
    QSignalSpy disconnected(service, &HxMqttService::disconnected);
    service->disconnectFromHost();
    disconnected.wait(5000);
    return outcome;
}

struct Bare
{
    std::atomic<int> received {0};
    std::atomic<bool> subscribed {false};
};

Outcome runBare(const HxTestBroker &broker)
{
    Outcome outcome;
    Bare bare;
    mosquitto *handle = mosquitto_new("bench-board-bare", true, &bare);
    mosquitto_message_callback_set(handle, [](mosquitto *, void *obj, const mosquitto_message *m) {
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray::fromRawData(static_cast<const char *>(m->payload), m->payloadlen));
        const QVariantMap map = document.object().toVariantMap();
        if (!map.isEmpty())
            ++static_cast<Bare *>(obj)->received;
    });
    mosquitto_subscribe_callback_set(handle, [](mosquitto *, void *obj, int, int, const int *) {
        static_cast<Bare *>(obj)->subscribed = true;
    });
    if (mosquitto_connect(handle, "127.0.0.1", broker.anonymousPort(), 60) != MOSQ_ERR_SUCCESS
        || mosquitto_loop_start(handle) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(handle);
        return outcome;
    }
    mosquitto_subscribe(handle, nullptr, Topic, 2);
    if (waitFor([&] { return bare.subscribed.load(); }, 5000)) {
        QProcess publisher;
        const double before = cpuSeconds();
        if (startPublisher(publisher, broker.anonymousPort())) {
            waitFor([&] { return bare.received >= Messages; }, (Seconds + 20) * 1000);
            outcome.received = bare.received;
            outcome.cpuPerMessage = (cpuSeconds() - before) / std::max(1, outcome.received);
            publisher.waitForFinished(10000);
        }
    }
    mosquitto_disconnect(handle);
    mosquitto_loop_stop(handle, false);
    mosquitto_destroy(handle);
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--publish") == 0) {
        // Leaves without the load line every benchmark prints at its end.
        const int status = publish(atoi(argv[2]));
        std::fflush(stdout);
        std::_Exit(status);
    }
    QCoreApplication app(argc, argv);
    // The kernel logs as it does in the client; the lines are made, not printed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTemporaryDir data;
    qputenv("HX_DATA_PATH", data.path().toUtf8());
    HxTestHttpServer web;
    HxTestBroker broker;
    if (!web.start() || !broker.start()) {
        std::fprintf(stderr, "the web API or the broker did not start\n");
        return 1;
    }
    qputenv("HX_WEB_BASE_URL", web.url("/").toString().toUtf8());
    qputenv("HX_MQTT_HOST", hxtest::loopbackHost().toUtf8());
    QDir().mkpath(chatPicturesPath());
    // A thumbnail as the editor sends one, and its framed copy.
    QImage picture(230, 125, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(chatPicturesPath() + QStringLiteral("/bench_small.png"));
    QImage framed(240, 135, QImage::Format_ARGB32);
    framed.fill(Qt::white);
    framed.save(chatPicturesPath() + QStringLiteral("/bench_bak.png"));
    mosquitto_lib_init();

    const int rounds = qEnvironmentVariableIsSet("HX_BENCH_ROUNDS")
        ? qMax(1, qEnvironmentVariableIntValue("HX_BENCH_ROUNDS"))
        : 3;
    std::vector<double> bareCpu, oursCpu, ratios;
    std::vector<qint64> latencies;
    bool allReceived = true;
    for (int round = 0; round < rounds; ++round) {
        Outcome bare, ours;
        if (round % 2 == 0) {
            bare = runBare(broker);
            ours = runKernel(broker);
        } else {
            ours = runKernel(broker);
            bare = runBare(broker);
        }
        std::printf("round %d: %d messages at %d/s: the kernel got %d (%.1f us each), the bare subscriber %d "
                    "(%.1f us each)\n",
                    round + 1, Messages, Rate, ours.received, ours.cpuPerMessage * 1e6, bare.received,
                    bare.cpuPerMessage * 1e6);
        std::fflush(stdout);
        allReceived = allReceived && ours.received == Messages && bare.received == Messages;
        bareCpu.push_back(bare.cpuPerMessage);
        oursCpu.push_back(ours.cpuPerMessage);
        if (bare.cpuPerMessage > 0)
            ratios.push_back(ours.cpuPerMessage / bare.cpuPerMessage);
        latencies.insert(latencies.end(), ours.latencies.begin(), ours.latencies.end());
    }
    const double p95 = percentile(latencies, 0.95);
    std::printf(
        "publish to signalDataAdded, all rounds: p50 %.1f ms, p95 %.1f ms, p99 %.1f ms (target p95 < 50 ms: "
        "%s)\n",
        percentile(latencies, 0.5), p95, percentile(latencies, 0.99), allReceived && p95 < 50 ? "met" : "MISSED");
    const double oursMedian = median(oursCpu);
    const double bareMedian = median(bareCpu);
    const double ratio = bareMedian > 0 ? oursMedian / bareMedian : 0;
    std::printf("CPU per message, medians of %d rounds: kernel %.1f us, bare libmosquitto subscriber parsing "
                "into a map %.1f us; ours / bare = %.2f (target <= 2: %s); the rounds' own ratios %.2f to "
                "%.2f\n",
                rounds, oursMedian * 1e6, bareMedian * 1e6, ratio, ratio > 0 && ratio <= 2 ? "met" : "MISSED",
                ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end()),
                ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end()));
    std::printf("web API requests during the run: %d\n", web.requestCount());
    mosquitto_lib_cleanup();
    return 0;
}
