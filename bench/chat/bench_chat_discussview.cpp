// 1,000 board messages into the discussion view (the staged module's
// HxDiscussView in a window under an Xvfb of its own): the time from the
// first message until the view stands at its end with the last message in
// it and a frame of that shown; beside a ListView over the same model whose
// delegate is a read-only rich-text TextEdit of the same bodies, following
// the end at each added row, the plain way to write such a list (the
// discussion view follows it with the next frame, for the rows that arrived
// since the last, and at most once every 50 ms while they pour in, longer
// where a follow itself takes long; both
// stand at the end with a frame shown). For comparison,
// the same list with the chat's text editor (read-only) as the delegate:
// the editor that every row of ours shows its body in. Each run also counts
// the GUI thread's CPU time, the whole process's (the render thread and the
// software renderer's threads too) and the frames shown: whether a side that
// takes longer under load does more work or waits more.
//
// The messages take the road of a received one from the MQTT service on:
// the student message interface's onMessage, its parse into a chat entry,
// the board's handler and its model, one message per turn of the event
// loop. Each holds a text, every second one a face, every fifth one a
// picture that is on disk already (as after its first download). The room
// is open, as in the client, so the room cache takes the rows too; its web
// API is a local peer answering every query with an empty page.
//
// A burst: the same 1,000 spread over one second and posted from another
// thread, queuing up as received messages do while the GUI thread is busy;
// the longest the GUI thread then goes without turning its event loop.
//
// Memory: each side runs once more in a child process of its own (this
// program with --peak=ours or --peak=anchor): after 20 messages that load
// what both need once, the peak resident set during the 1,000 above the
// set it had just before them, and the set it holds at the end above that.
//
// The sides run one at a time, each run of 1,000 a repetition of its own,
// all of them in random interleaved order, and the ratios are those of the
// medians, printed with the load average: on a shared machine one side must
// not take the quiet minute and the other the busy one.
#include "benchcpu.h"
#include "benchinterleave.h"
#include "ratioreporter.h"

#include <benchmemory.h>
#include <benchwait.h>
#include <benchxserver.h>
#include <hxmqttinterface.h>
#include <hxtesthttpserver.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int Messages = 1000;
// The burst's messages a second.
constexpr int Rate = 1000;
// Each side's runs, interleaved at random with the other side's so that a
// change of load on the machine falls on both; the ratios are of medians.
constexpr int Repetitions = 7;
constexpr int BurstRepetitions = 5;
const QString Path = QStringLiteral("chat/student_message_create");

const char *windowQml = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.ChatRoom 1.0
import HxQuick.TextEditor 1.0
Window {
    id: window
    width: 450; height: 480; visible: true
    property var kernel: HxChatKernel
    property Item list: null
    // Ours: the discussion view as the board holds it.
    function createOurs() {
        var component = Qt.createComponent("qrc:/HxQuick/ChatRoom/1.0/qml/HxDiscussView.qml")
        var view = component.createObject(window.contentItem)
        list = view.listView
    }
    function createAnchor() { list = anchor.createObject(window.contentItem) }
    function createEditors() { list = editors.createObject(window.contentItem) }
    Component {
        id: anchor
        ListView {
            id: plain
            anchors.fill: parent
            clip: true
            model: HxChatKernel.studentDiscussListViewHandler.discussDatas
            delegate: TextEdit {
                width: plain.width
                readOnly: true
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.Wrap
                text: modelData.messageBody
            }
            Connections {
                target: HxChatKernel.studentDiscussListViewHandler
                function onSignalDataAdded(userID) { plain.positionViewAtEnd() }
            }
        }
    }
    // For comparison: the same list with the chat's text editor, read-only,
    // as the delegate (the editor each row of ours shows its body in).
    Component {
        id: editors
        ListView {
            id: edited
            anchors.fill: parent
            clip: true
            model: HxChatKernel.studentDiscussListViewHandler.discussDatas
            delegate: HxTextEditor {
                property string text: modelData.messageBody
                width: edited.width
                isReadOnly: true
                inputText: modelData.messageBody
                textColor: "#484d5c"
            }
            Connections {
                target: HxChatKernel.studentDiscussListViewHandler
                function onSignalDataAdded(userID) { edited.positionViewAtEnd() }
            }
        }
    }
}
)";

QJsonObject message(int seq)
{
    QJsonArray content {QJsonObject {
        {"type", "text"},
        {"data", QStringLiteral("老师，第%1题我还是不太懂，能再讲一遍吗？#%2").arg(seq % 20).arg(seq)}}};
    if (seq % 2 == 0)
        content.append(QJsonObject {{"type", "face"}, {"data", QStringLiteral("face_%1.png").arg(seq % 48)}});
    if (seq % 5 == 0)
        content.append(
            QJsonObject {{"type", "image"}, {"data", "http://x/ChatPictures/bench_small.png,120,90"}});
    // Ten seconds apart: no time separators between them.
    const QDateTime at = QDateTime(QDate(2026, 12, 26), QTime(9, 0)).addSecs(seq * 10);
    return QJsonObject {{"nickname", QStringLiteral("学生%1").arg(seq % 300)},
                        {"uuid", QStringLiteral("s%1").arg(seq % 300)},
                        {"id", double(1766740000000LL + seq)},
                        {"user_type", "student"},
                        {"time", at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                        {"content", content}};
}

struct Scene
{
    QQmlEngine engine;
    std::unique_ptr<QObject> window;
    QObject *kernel = nullptr;
    QObject *handler = nullptr;
    HxMqttInterface *receiver = nullptr;

    bool create()
    {
        QString stage = qEnvironmentVariable("HX_STAGE_DIR");
        if (stage.isEmpty())
            stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage");
        engine.addImportPath(stage + QStringLiteral("/imports"));
        QQmlComponent component(&engine);
        component.setData(windowQml, QUrl(QStringLiteral("file:///discussview.qml")));
        window.reset(component.create());
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        kernel = window->property("kernel").value<QObject *>();
        handler = kernel->property("studentDiscussListViewHandler").value<QObject *>();
        receiver
            = qobject_cast<HxMqttInterface *>(kernel->property("studentMessageInterface").value<QObject *>());
        // As the client writes them once the window is complete.
        for (const auto &[name, value] : {std::pair {"userName", "Teacher Li"},
                                          {"userID", "t1"},
                                          {"userType", "teacher"},
                                          {"roomID", "r1"},
                                          {"password", "p"}})
            kernel->setProperty(name, QString::fromUtf8(value));
        auto *quick = qobject_cast<QQuickWindow *>(window.get());
        QElapsedTimer wait;
        wait.start();
        while (!quick->isExposed() && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return receiver && handler && quick->isExposed();
    }

    QQuickItem *list() const { return window->property("list").value<QQuickItem *>(); }

    void makeView(const char *create)
    {
        QMetaObject::invokeMethod(window.get(), create);
        QCoreApplication::processEvents();
    }

    void dropView()
    {
        // Ours is the list inside the discussion view; the anchor is the list.
        QQuickItem *top = list();
        if (top->parentItem() != qobject_cast<QQuickWindow *>(window.get())->contentItem())
            top = top->parentItem();
        delete top;
        window->setProperty("list", QVariant::fromValue<QObject *>(nullptr));
        QMetaObject::invokeMethod(handler, "slotClear", Q_ARG(bool, true));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    bool lastRowShown(int count) const
    {
        QQuickItem *view = list();
        if (!view->property("atYEnd").toBool() || view->property("moving").toBool())
            return false;
        QQuickItem *last = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last),
                                  Q_ARG(int, view->property("count").toInt() - 1));
        if (!last)
            return false;
        const QString body
            = last->property(last->property("chatMessageBody").isValid() ? "chatMessageBody" : "text")
                  .toString();
        return body.contains(QStringLiteral("#%1").arg(count - 1))
            && last->y() + last->height() <= view->property("contentY").toReal() + view->height() + 1;
    }

    // The messages one per turn of the event loop (a running one, which
    // also deletes what the views let go), then until the view is at its
    // end and has shown a frame of it; false after a minute.
    bool feed(int count = Messages)
    {
        auto *quick = qobject_cast<QQuickWindow *>(window.get());
        int sent = 0;
        QTimer feeder;
        feeder.setInterval(0);
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            receiver->onMessage(Path, message(sent++));
            if (sent == count)
                feeder.stop();
        });
        bool atEnd = false;
        bool swapped = false;
        const QMetaObject::Connection c
            = QObject::connect(quick, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        feeder.start();
        benchwait::waitFor(
            [&] {
                if (!atEnd && sent == count && lastRowShown(count)) {
                    atEnd = true;
                    swapped = false;
                    quick->update();
                }
                return atEnd && swapped;
            },
            60000, 1);
        QObject::disconnect(c);
        return atEnd && swapped;
    }

    // A burst as the broker brings one: the messages spread over a second
    // (1,000 a second), each posted to the GUI thread from a thread of its
    // own at its moment, so that they queue up while the GUI thread is
    // busy, as received ones do. Gives the longest the GUI thread went
    // between two turns of a 5 ms timer until the view stands at its end
    // (what a page flip of the lesson waits for), in ns; -1 after a minute.
    qint64 burst(int count = Messages)
    {
        auto *quick = qobject_cast<QQuickWindow *>(window.get());
        int handled = 0;
        qint64 longest = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longest = qMax(longest, sinceTick.nsecsElapsed()); sinceTick.restart(); });
        sinceTick.start();
        ticks.start();
        std::thread poster([&, count] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / Rate));
                QMetaObject::invokeMethod(
                    qApp, [this, &handled, i] { receiver->onMessage(Path, message(i)), ++handled; },
                    Qt::QueuedConnection);
            }
        });
        bool atEnd = false;
        bool swapped = false;
        const QMetaObject::Connection c
            = QObject::connect(quick, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        benchwait::waitFor(
            [&] {
                if (!atEnd && handled == count && lastRowShown(count)) {
                    atEnd = true;
                    swapped = false;
                    quick->update();
                }
                return atEnd && swapped;
            },
            60000, 1);
        QObject::disconnect(c);
        poster.join();
        // What was posted and not yet run finds the application still there.
        QCoreApplication::processEvents();
        return atEnd && swapped ? qMax(longest, sinceTick.nsecsElapsed()) : -1;
    }
};

Scene *scene = nullptr;

void run(benchmark::State &state, const char *create)
{
    // A few messages first, untimed: the components compiled, the fonts
    // and pictures loaded, as on a board that has been open a while.
    scene->makeView(create);
    const bool warm = scene->feed(20);
    scene->dropView();
    if (!warm) {
        state.SkipWithError("the view did not reach its end");
        return;
    }
    auto *quick = qobject_cast<QQuickWindow *>(scene->window.get());
    int frames = 0;
    const QMetaObject::Connection counted
        = QObject::connect(quick, &QQuickWindow::frameSwapped, [&] { ++frames; });
    for (auto _ : state) {
        scene->makeView(create);
        frames = 0;
        const long long process = benchcpu::processNs();
        const long long gui = benchcpu::threadNs();
        QElapsedTimer clock;
        clock.start();
        const bool done = scene->feed();
        const qint64 wall = clock.nsecsElapsed();
        state.SetIterationTime(wall / 1e9);
        // Work or waiting: the GUI thread's CPU, the whole process's (its
        // render and loader threads too) and the frames shown meanwhile.
        state.counters["gui_cpu_ms"] = (benchcpu::threadNs() - gui) / 1e6;
        state.counters["cpu_ms"] = (benchcpu::processNs() - process) / 1e6;
        state.counters["frames"] = frames;
        scene->dropView();
        if (!done) {
            state.SkipWithError("the view did not reach its end");
            break;
        }
    }
    QObject::disconnect(counted);
}

// The longest stall of the GUI thread while a burst arrives, as manual time.
void runBurst(benchmark::State &state, const char *create)
{
    scene->makeView(create);
    const bool warm = scene->feed(20);
    scene->dropView();
    if (!warm) {
        state.SkipWithError("the view did not reach its end");
        return;
    }
    for (auto _ : state) {
        scene->makeView(create);
        const qint64 longest = scene->burst();
        scene->dropView();
        if (longest < 0) {
            state.SkipWithError("the view did not reach its end");
            return;
        }
        state.SetIterationTime(longest / 1e9);
    }
}

void BM_DiscussViewBurstLongestStall(benchmark::State &state)
{
    runBurst(state, "createOurs");
}
BENCHMARK(BM_DiscussViewBurstLongestStall)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(BurstRepetitions)
    ->Unit(benchmark::kMillisecond);

void BM_RichTextListViewBurstLongestStall(benchmark::State &state)
{
    runBurst(state, "createAnchor");
}
BENCHMARK(BM_RichTextListViewBurstLongestStall)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(BurstRepetitions)
    ->Unit(benchmark::kMillisecond);

void BM_DiscussView1000Messages(benchmark::State &state)
{
    run(state, "createOurs");
}
BENCHMARK(BM_DiscussView1000Messages)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);

void BM_RichTextListView1000Messages(benchmark::State &state)
{
    run(state, "createAnchor");
}
BENCHMARK(BM_RichTextListView1000Messages)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);

void BM_EditorListView1000Messages(benchmark::State &state)
{
    run(state, "createEditors");
}
BENCHMARK(BM_EditorListView1000Messages)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);

// The child's side of the memory comparison: the peak above the resting
// set and the set held at the end above it, in KiB.
int measurePeak(const char *create)
{
    // A few messages first, so that both sides rest with their components,
    // fonts and pictures loaded.
    scene->makeView(create);
    if (!scene->feed(20))
        return 1;
    scene->dropView();
    scene->makeView(create);
    const qulonglong resting = statusKb("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    if (!scene->feed())
        return 1;
    const qulonglong peak = statusKb("VmHWM:");
    const qulonglong held = statusKb("VmRSS:");
    std::printf("%llu %llu\n", peak > resting ? peak - resting : 0ULL,
                held > resting ? held - resting : 0ULL);
    return 0;
}

bool childPeak(const char *side, qulonglong *peak, qulonglong *held)
{
    return childNumbers({QStringLiteral("--peak=") + QLatin1String(side)}, 180000, peak, held);
}

void printMemory()
{
    qulonglong oursPeak = 0, oursHeld = 0, anchorPeak = 0, anchorHeld = 0;
    if (!childPeak("ours", &oursPeak, &oursHeld) || !childPeak("anchor", &anchorPeak, &anchorHeld)) {
        std::printf("memory: not measured\n");
        return;
    }
    std::printf("memory above rest, peak / held at the end: discussion view %llu / %llu KiB, "
                "rich-text ListView %llu / %llu KiB\n",
                oursPeak, oursHeld, anchorPeak, anchorHeld);
    const double ratio = anchorPeak ? double(oursPeak) / double(anchorPeak) : 0;
    std::printf("ratio peak memory ours / rich-text ListView = %.2f (target <= 1.5: %s)\n", ratio,
                anchorPeak && ratio <= 1.5 ? "met" : "MISSED");
}

double oneMinuteLoad()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool child = argc == 2 && qstrncmp(argv[1], "--peak=", 7) == 0;
    if (!child) {
        hxbench::initializeInterleaved(&argc, argv);
        if (!benchx::startXServer()) {
            std::fprintf(stderr, "no X server\n");
            return 1;
        }
    }
    QGuiApplication app(argc, argv);
    // The chat classes log as in the client; the lines are made, not printed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTemporaryDir data;
    qputenv("HX_DATA_PATH", data.path().toUtf8());
    HxTestHttpServer web;
    if (!web.start()) {
        std::fprintf(stderr, "the web API did not start\n");
        return 1;
    }
    web.addRoute("GET", "/*",
                 HxTestHttpResponse::json(QJsonObject {{"code", 200}, {"msg", "m"}, {"data", QJsonArray()}}));
    qputenv("HX_WEB_BASE_URL", web.url("/").toString().toUtf8());
    const QString pictures = data.path() + QStringLiteral("/mivon/pictures");
    QDir().mkpath(pictures);
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(pictures + QStringLiteral("/bench_small.png"));
    Scene theScene;
    scene = &theScene;
    if (!scene->create())
        return 1;
    if (child)
        return measurePeak(qstrcmp(argv[1], "--peak=ours") == 0 ? "createOurs" : "createAnchor");

    const double loadBefore = oneMinuteLoad();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ratios of the medians of %d interleaved runs a side (%d for the burst); load average "
                "(1 min) %.2f before them, %.2f after\n",
                Repetitions, BurstRepetitions, loadBefore, oneMinuteLoad());
    const bool ok = reporter.printRatio("BM_DiscussView1000Messages/iterations:1/manual_time",
                                        "BM_RichTextListView1000Messages/iterations:1/manual_time", 1.5);
    reporter.printRatio("BM_EditorListView1000Messages/iterations:1/manual_time",
                        "BM_RichTextListView1000Messages/iterations:1/manual_time", 0);
    // The GUI thread's longest stall through a burst of 1,000 in a second
    // (a page flip of the lesson waits that long at most); both sides are
    // fed through the same board and room cache.
    reporter.printRatio("BM_DiscussViewBurstLongestStall/iterations:1/manual_time",
                        "BM_RichTextListViewBurstLongestStall/iterations:1/manual_time", 0);
    printMemory();
    return ok ? 0 : 1;
}
