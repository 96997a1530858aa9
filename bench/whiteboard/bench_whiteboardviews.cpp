// The drawing tools and the pages, driven through a window's events (run it
// under Xvfb with QT_QPA_PLATFORM=xcb). The timed moves go to the window
// with no event loop turn between them: they are the tools' work, not the
// frames the scene graph renders; and no frame is in flight while they are
// timed (the drag before has shown its frame).
// - an eraser drag of 1,000 moves over a page of 200 nodes, the first and
//   the last 100 moves (their quotient shows the growth along the drag), the
//   last beside QPainterPath::intersects of the same 100
//   stroke pieces' outlines against the same 200 node outlines, timed in the
//   same place of the same drags, and in a loop of its own (on CPU time),
//   and beside erasing along the whole stroke so far at each of those moves;
//   with what
//   the timed thread waited for meanwhile (queued_us: for a processor;
//   ivcsw: times taken off one; vcsw: times it gave one up; others_us: the
//   CPU time the process's other threads used meanwhile) and the ratio on
//   CPU time beside the one on wall time, so that a ratio under load shows
//   whether it is work or waiting;
// - switching between two pages of 500 nodes, with the temporary folder's
//   growth.
#include "bench_whiteboardbench.h"
#include "benchcpu.h"
#include "benchinterleave.h"
#include "hxteststrokes.h"
#include "ratioreporter.h"

#include "hxwhiteboardeditlayers.h"
#include "hxwhiteboardeditviewbase.h"
#include "hxwhiteboarditemviewbase.h"
#include "hxwhiteboardnode.h"
#include "hxwhiteboardnodeview.h"
#include "hxwhiteboardpencilnode.h"
#include "hxwhiteboardproperties.h"
#include "hxwhiteboardrectanglenode.h"
#include "hxwhiteboardregistration.h"
#include "hxwhiteboardtextnode.h"
#include "hxwhiteboardtoolviewbase.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the timed thread waited for while timed: a processor (time in the run
// queue, and the times it was taken off one) or anything else (the times it
// gave its processor up), as counters a timed iteration. The counters read
// last before the timing starts and first after it stops are the thread's
// own, so that the few system calls that read them lie outside the count as
// far as they can: a call that reads a CPU clock may hand the processor on
// (the kernel checks the thread's time slice there), which, inside the
// count and outside the timing, would show waits the timed moves never had.
class Waits
{
public:
    Waits()
        : m_schedstat(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
    }
    ~Waits()
    {
        if (m_schedstat >= 0)
            close(m_schedstat);
    }
    void start()
    {
        m_othersBefore = othersNs();
        getrusage(RUSAGE_THREAD, &m_before);
        m_queuedBefore = queuedNs();
    }
    void stop()
    {
        m_queued += queuedNs() - m_queuedBefore;
        rusage after {};
        getrusage(RUSAGE_THREAD, &after);
        m_others += othersNs() - m_othersBefore;
        m_preempted += after.ru_nivcsw - m_before.ru_nivcsw;
        m_yielded += after.ru_nvcsw - m_before.ru_nvcsw;
    }
    void report(benchmark::State &state) const
    {
        state.counters["queued_us"] = benchmark::Counter(m_queued / 1e3, benchmark::Counter::kAvgIterations);
        state.counters["ivcsw"] = benchmark::Counter(double(m_preempted), benchmark::Counter::kAvgIterations);
        state.counters["vcsw"] = benchmark::Counter(double(m_yielded), benchmark::Counter::kAvgIterations);
        state.counters["others_us"] = benchmark::Counter(m_others / 1e3, benchmark::Counter::kAvgIterations);
    }

private:
    // The second field: the time spent runnable in a run queue, in ns.
    long long queuedNs() const
    {
        char text[96] = {};
        if (m_schedstat < 0 || pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return 0;
        char *end = nullptr;
        std::strtoll(text, &end, 10);
        return std::strtoll(end, nullptr, 10);
    }
    static long long othersNs() { return benchcpu::processNs() - benchcpu::threadNs(); }
    int m_schedstat = -1;
    rusage m_before {};
    long long m_othersBefore = 0;
    long long m_others = 0;
    long long m_queuedBefore = 0;
    long long m_queued = 0;
    long m_preempted = 0;
    long m_yielded = 0;
};

WhiteboardBenchEnvironment *environment = nullptr;
QQmlEngine *engine = nullptr;

const char *sceneQml = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Whiteboard 1.0
Window {
    width: 1280; height: 800; visible: true
    property alias itemView: itemView
    property alias toolView: toolView
    HxWhiteboardItemViewBase {
        id: itemView; anchors.fill: parent
        delegate: Component { HxWhiteboardItem {} }
    }
    HxWhiteboardEditViewBase {
        id: editView; anchors.fill: parent; itemView: itemView; toolView: toolView
        HxWhiteboardEraserEditLayer { objectName: "eraser"; anchors.fill: parent; visible: toolView.currentTool === 3 }
    }
    HxWhiteboardToolViewBase { id: toolView; itemView: itemView; editView: editView }
}
)";

struct Scene
{
    Scene()
    {
        QQmlComponent component(engine);
        component.setData(sceneQml, QUrl(QStringLiteral("file:///bench.qml")));
        root.reset(component.create());
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.data());
        // Counted on this thread (the render thread swaps), where a wait for
        // a frame turns the event loop.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, root.data(),
            [this] {
                ++framesSwapped;
                if (waiting)
                    waiting->quit();
            },
            Qt::QueuedConnection);
        if (!QTest::qWaitForWindowExposed(window) || !waitForFrame(0))
            qFatal("the window showed no frame");
        itemView = root->property("itemView").value<HxWhiteboardItemViewBase *>();
        toolView = root->property("toolView").value<HxWhiteboardToolViewBase *>();
    }

    void append(HxWhiteboardNode *node) { itemView->appendNode(node); }

    // Turns the event loop until the render thread has swapped more than
    // `seen` frames; false after two seconds without.
    bool waitForFrame(int seen)
    {
        if (framesSwapped > seen)
            return true;
        QEventLoop loop;
        bool late = false;
        QTimer::singleShot(2000, &loop, [&] {
            late = true;
            loop.quit();
        });
        waiting = &loop;
        while (framesSwapped <= seen && !late)
            loop.exec();
        waiting = nullptr;
        return framesSwapped > seen;
    }

    QScopedPointer<QObject> root;
    QQuickWindow *window = nullptr;
    HxWhiteboardItemViewBase *itemView = nullptr;
    HxWhiteboardToolViewBase *toolView = nullptr;
    int framesSwapped = 0;
    QEventLoop *waiting = nullptr;
};

// The eraser loops four times round a circle of radius 300; 100 small
// rectangles lie inside it and 100 outside, none within its reach, so every
// move tests all 200 nodes and the page keeps them all.
const QPointF centre(640, 400);

QPoint strokePoint(int i)
{
    const double t = i * 6.283185307179586 / 250;
    return (centre + QPointF(300 * std::cos(t), 300 * std::sin(t))).toPoint();
}

void fillEraserPage(Scene &scene)
{
    for (int i = 0; i < 200; ++i) {
        const double t = i * 6.283185307179586 / 100;
        const double r = i < 100 ? 60 + (i % 10) * 17 : 390 + (i % 4) * 9;
        const QPointF at = centre + QPointF(r * std::cos(t), r * std::sin(t) * 0.9);
        auto *node = new HxWhiteboardRectangleNode(scene.itemView);
        node->setStartPoint(at);
        node->setEndPoint(at + QPointF(14, 10));
        node->setColor(QColor("#03a9f4"));
        node->setWidth(2);
        scene.append(node);
    }
    scene.toolView->setCurrentTool(HxWhiteboardToolViewBase::EraserTool);
}

// Straight to the window, as the platform hands it over, with no event loop
// turn (which would render a frame) in between.
void send(Scene &scene, QEvent::Type type, int i, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF at = strokePoint(i);
    QMouseEvent event(type, at, at, at, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.window, &event);
}

void move(Scene &scene, int i)
{
    send(scene, QEvent::MouseMove, i, Qt::NoButton, Qt::LeftButton);
}

// Each iteration is one eraser drag of 1,000 moves, ended by showing the
// frame it asked for, all of it untimed but for `timed`, which runs where
// move `first` of the drag comes; the drag goes on from move `next`. Ours
// times moves first..first+99 there; the anchor times its own work in the
// same place, so that both meet the machine in the same state: the same
// work just before, the same wait for a frame before that (a thread that
// has just slept and one that has run for long are not handed processors
// alike on a busy machine).
template<class Timed>
void timedInDrags(benchmark::State &state, int first, int next, Scene &scene, Timed timed)
{
    bool delivered = true;
    bool framed = true;
    Waits waits;
    for (auto _ : state) {
        state.PauseTiming();
        send(scene, QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < first; ++i)
            move(scene, i);
        waits.start();
        state.ResumeTiming();
        timed();
        state.PauseTiming();
        waits.stop();
        for (int i = next; i <= 1000; ++i)
            move(scene, i);
        delivered = scene.root->findChild<HxWhiteboardEraserEditLayer *>("eraser")->points().size() == 1001;
        const int frames = scene.framesSwapped;
        send(scene, QEvent::MouseButtonRelease, 1000, Qt::LeftButton, Qt::NoButton);
        // The frame is drawn before the next drag is timed: its render
        // thread and rasteriser threads share the process's part of the
        // processors with the timed thread and would take it off its own.
        framed = scene.waitForFrame(frames) && framed;
        state.ResumeTiming();
    }
    waits.report(state);
    if (!delivered)
        state.SkipWithError("the moves did not reach the eraser");
    if (!framed)
        state.SkipWithError("a drag's frame was not shown");
    if (scene.itemView->elementCount() != 200)
        state.SkipWithError("the eraser reached a node");
}

// Times moves first..first+99 of a 1,000-move drag.
void eraserMoves(benchmark::State &state, int first)
{
    Scene scene;
    fillEraserPage(scene);
    timedInDrags(state, first, first + 100, scene, [&] {
        for (int i = first; i < first + 100; ++i)
            move(scene, i);
    });
}

void BM_EraserFirst100Moves(benchmark::State &state)
{
    eraserMoves(state, 1);
}
BENCHMARK(BM_EraserFirst100Moves)->Unit(benchmark::kMicrosecond);

void BM_EraserLast100Moves(benchmark::State &state)
{
    eraserMoves(state, 901);
}
// Ours and the anchor in the same drags, many repetitions of each,
// interleaved: repetitions of unequal length would see a busy machine
// unequally, the long ones each taking in the bursts of other work, the
// short ones' median passing them by.
constexpr int Repetitions = 15;
BENCHMARK(BM_EraserLast100Moves)->Unit(benchmark::kMicrosecond)->Iterations(50)->Repetitions(Repetitions);

// The anchor: the same 100 pieces' outlines (made beforehand) against the
// same 200 outlines, as the page tests them, timed where ours times the
// last 100 moves of the same drag (which then makes them untimed).
struct IntersectsAnchor
{
    explicit IntersectsAnchor(Scene &scene)
    {
        const double width = scene.toolView->eraserProperties()->width();
        for (int i = 901; i < 1001; ++i)
            pieces.append(
                HxWhiteboardEraserEditLayer::strokeOutline({strokePoint(i - 1), strokePoint(i)}, width));
        for (HxWhiteboardNode *node : scene.itemView->currentPage()->nodes())
            outlines.append(node->outline());
    }
    void run()
    {
        for (const QPainterPath &piece : qAsConst(pieces))
            for (const QPainterPath &outline : qAsConst(outlines))
                hits += outline.intersects(piece);
        benchmark::DoNotOptimize(hits);
    }
    QVector<QPainterPath> pieces;
    QVector<QPainterPath> outlines;
    int hits = 0;
};

void BM_Intersects100PiecesWith200Outlines(benchmark::State &state)
{
    Scene scene;
    fillEraserPage(scene);
    IntersectsAnchor anchor(scene);
    timedInDrags(state, 901, 901, scene, [&] { anchor.run(); });
}
BENCHMARK(BM_Intersects100PiecesWith200Outlines)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50)
    ->Repetitions(Repetitions);

// The same in a loop of its own, its data and code kept warm from one
// iteration to the next (the drags above leave them cold for each timed
// piece, ours as well as the anchor's): the work alone, compared on CPU time.
void BM_Intersects100PiecesWith200OutlinesInALoop(benchmark::State &state)
{
    Scene scene;
    fillEraserPage(scene);
    IntersectsAnchor anchor(scene);
    for (auto _ : state)
        anchor.run();
}
BENCHMARK(BM_Intersects100PiecesWith200OutlinesInALoop)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(700)
    ->Repetitions(Repetitions);

// For comparison: erasing along the whole stroke so far at each of the last
// 100 moves (the outline of 900 to 1,000 points, every node tested).
void BM_WholeStrokeEraseLast100(benchmark::State &state)
{
    Scene scene;
    fillEraserPage(scene);
    const double width = scene.toolView->eraserProperties()->width();
    QVector<QPointF> points;
    for (int i = 0; i <= 1000; ++i)
        points.append(strokePoint(i));
    for (auto _ : state) {
        for (int i = 901; i < 1001; ++i)
            scene.itemView->erase(HxWhiteboardEraserEditLayer::strokeOutline(points.mid(0, i + 1), width));
    }
}
BENCHMARK(BM_WholeStrokeEraseLast100)->Unit(benchmark::kMillisecond);

HxWhiteboardNode *lessonNode(QObject *owner, int i)
{
    const QPointF at((i * 37) % 1100, (i * 53) % 700);
    if (i % 3 == 0) {
        auto *node = new HxWhiteboardPencilNode(owner);
        node->setColor(QColor("#f44336"));
        node->setWidth(2);
        node->setPoints(hxtest::handDrawnStroke(120, i));
        return node;
    }
    if (i % 3 == 1) {
        auto *node = new HxWhiteboardTextNode(owner);
        node->setRect(QRect(at.toPoint(), QSize(1, 1)));
        node->setColor(QColor("#212121"));
        node->setFontSize(18);
        node->setText(QStringLiteral("Step %1: divide both sides").arg(i));
        return node;
    }
    auto *node = new HxWhiteboardRectangleNode(owner);
    node->setStartPoint(at);
    node->setEndPoint(at + QPointF(40 + i % 90, 30 + i % 60));
    node->setColor(QColor("#03a9f4"));
    node->setWidth(2);
    return node;
}

void BM_SwitchBetweenTwoPagesOf500(benchmark::State &state)
{
    Scene scene;
    scene.itemView->reserve(2);
    for (int page = 0; page < 2; ++page) {
        scene.itemView->setCurrentIndex(page);
        for (int i = 0; i < 500; ++i)
            scene.append(lessonNode(scene.itemView, page * 500 + i));
    }
    QCoreApplication::processEvents();
    const qint64 bytes = environment->bytes();
    const int files = environment->files();
    for (auto _ : state) {
        scene.itemView->setCurrentIndex(1 - scene.itemView->currentIndex());
        QCoreApplication::processEvents();
    }
    state.counters["files"] = environment->files();
    state.counters["files_added"] = environment->files() - files;
    state.counters["bytes_added"] = double(environment->bytes() - bytes);
}
BENCHMARK(BM_SwitchBetweenTwoPagesOf500)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    WhiteboardBenchEnvironment env(argc, argv);
    environment = &env;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    HxWhiteboardRegistration::registerTypes("HxQuick.Whiteboard");
    QQmlEngine qmlEngine;
    engine = &qmlEngine;
    hxbench::initializeInterleaved(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // How the cost of a move grows along the drag: our own code at two
    // places, not an anchor, so it is printed as a figure with no target.
    if (reporter.seconds("BM_EraserFirst100Moves") > 0)
        std::printf("the last 100 moves of the drag take %.2f times its first 100\n",
                    reporter.seconds("BM_EraserLast100Moves/iterations:50") / reporter.seconds("BM_EraserFirst100Moves"));
    reporter.printRatio("BM_EraserLast100Moves/iterations:50", "BM_Intersects100PiecesWith200Outlines/iterations:50", 2.0);
    // The same on the thread's CPU time: the work alone. Where the two
    // ratios part, the difference is time spent waiting for a processor
    // (queued_us), which no move of ours asks for (vcsw: none).
    if (reporter.cpuSeconds("BM_Intersects100PiecesWith200Outlines/iterations:50") > 0)
        std::printf("ratio of the CPU times BM_EraserLast100Moves / BM_Intersects100PiecesWith200Outlines = %.2f "
                    "(for comparison)\n",
                    reporter.cpuSeconds("BM_EraserLast100Moves/iterations:50")
                        / reporter.cpuSeconds("BM_Intersects100PiecesWith200Outlines/iterations:50"));
    if (reporter.cpuSeconds("BM_Intersects100PiecesWith200OutlinesInALoop/iterations:700") > 0)
        std::printf("ratio of the CPU times BM_EraserLast100Moves / BM_Intersects100PiecesWith200OutlinesInALoop = "
                    "%.2f (for comparison)\n",
                    reporter.cpuSeconds("BM_EraserLast100Moves/iterations:50")
                        / reporter.cpuSeconds("BM_Intersects100PiecesWith200OutlinesInALoop/iterations:700"));
    reporter.printRatio("BM_WholeStrokeEraseLast100", "BM_EraserLast100Moves/iterations:50", 0);
    std::printf(
        "BM_SwitchBetweenTwoPagesOf500: the time of one switch; files_added and bytes_added: what the "
        "temporary folder holds more than with the first page shown (one file per node on screen)\n");
    benchmark::Shutdown();
    return 0;
}
