// A page of 500 mixed nodes: its activation (every node renders and writes
// its file) and a colour push to 100 selected nodes, each with the bytes it
// adds to the temporary folder. A page keeps one file per node on screen,
// however often it is shown or restyled.
#include "bench_whiteboardbench.h"
#include "hxteststrokes.h"

#include <benchmark/benchmark.h>

#include "hxwhiteboardarrownode.h"
#include "hxwhiteboardellipsenode.h"
#include "hxwhiteboardhighlighternode.h"
#include "hxwhiteboarditem.h"
#include "hxwhiteboardlinesegmentnode.h"
#include "hxwhiteboardnodeview.h"
#include "hxwhiteboardpencilnode.h"
#include "hxwhiteboardrectanglenode.h"
#include "hxwhiteboardselectededit.h"
#include "hxwhiteboardtextnode.h"

#include <QRandomGenerator>

#include <cstdio>

namespace {

// Points at the local in main(), which sets it before the benchmarks run; report() and both
// benchmarks dereference it without a check.
WhiteboardBenchEnvironment *environment = nullptr;

// Serves the four shapes that two corner or end points define, so they differ only in Node; the
// caller gets the base pointer and puts it on the page.
template<class Node> HxWhiteboardNode *twoPoint(QObject *owner, const QPointF &start, const QPointF &end)
{
    auto *node = new Node(owner);
    node->setStartPoint(start);
    node->setEndPoint(end);
    node->setColor(QColor("#03a9f4"));
    node->setWidth(2);
    return node;
}

// A lesson's page: shapes, highlighter and pencil strokes and text, spread
// over a 1920 x 1080 board, as the tools make them.
HxWhiteboardNode *makeNode(QObject *owner, int i, QRandomGenerator &random)
{
    // Both points are drawn for strokes too, which ignore them, so a node's kind does not shift
    // the random sequence for the nodes after it. The largest values, 1699 + 20 + 199 = 1918
    // across and 899 + 20 + 149 = 1068 down, still lie on the board.
    const QPointF at(random.bounded(1700), random.bounded(900));
    const QPointF to = at + QPointF(20 + random.bounded(200), 20 + random.bounded(150));
    // The index picks the kind in turn: of 500 nodes, 72 each are rectangles, ellipses and line
    // segments, and 71 each are of the other four kinds.
    switch (i % 7) {
    case 0:
        return twoPoint<HxWhiteboardRectangleNode>(owner, at, to);
    case 1:
        return twoPoint<HxWhiteboardEllipseNode>(owner, at, to);
    case 2:
        return twoPoint<HxWhiteboardLineSegmentNode>(owner, at, to);
    case 3:
        return twoPoint<HxWhiteboardArrowNode>(owner, at, to);
    case 4: {
        auto *node = new HxWhiteboardHighlighterNode(owner);
        node->setColor(QColor("#ff9800"));
        node->setWidth(8);
        node->setPoints(hxtest::handDrawnStroke(80, i));
        return node;
    }
    case 5: {
        auto *node = new HxWhiteboardPencilNode(owner);
        node->setColor(QColor("#f44336"));
        node->setWidth(2);
        node->setPoints(hxtest::handDrawnStroke(200, i));
        return node;
    }
    default: {
        auto *node = new HxWhiteboardTextNode(owner);
        node->setRect(QRect(at.toPoint(), QSize(1, 1)));
        node->setColor(QColor("#212121"));
        node->setFontSize(18);
        node->setText(QStringLiteral("Note %1: the area of a circle is pi r squared").arg(i));
        return node;
    }
    }
}

struct Board
{
    // Declared before the page and so destroyed after it: the nodes made with this owner are still
    // there while the page goes.
    QObject owner;
    HxWhiteboardNodeView page;

    Board()
    {
        // The fixed seed gives each Board the same positions, so runs compare like with like.
        QRandomGenerator random(500);
        page.activate();
        for (int i = 0; i < 500; ++i) {
            HxWhiteboardNode *node = makeNode(&owner, i, random);
            auto *item = new HxWhiteboardItem(&page);
            item->setNode(node);
            page.appendNode(node, item);
        }
    }
};

// Lists the folder several times, so it belongs outside the timed part. Calling it again
// overwrites the counters; the last call is the one shown.
void report(benchmark::State &state, qint64 bytesBefore, int filesBefore)
{
    state.counters["files"] = environment->files();
    state.counters["files_added"] = environment->files() - filesBefore;
    state.counters["bytes_added"] = double(environment->bytes() - bytesBefore);
}

void BM_ActivatePageOf500(benchmark::State &state)
{
    Board board;
    // The constructor leaves the page active, so it is deactivated before the baseline is read and
    // the first timed activation starts from an inactive page.
    board.page.deactivate();
    const qint64 bytes = environment->bytes();
    const int files = environment->files();
    for (auto _ : state) {
        board.page.activate();
        state.PauseTiming();
        report(state, bytes, files);
        // Untimed, and needed so that the next iteration has an activation to measure.
        board.page.deactivate();
        state.ResumeTiming();
    }
    // The loop ends with the page inactive; it is shown once more so that the final counters
    // describe a page on screen.
    board.page.activate();
    report(state, bytes, files);
}
BENCHMARK(BM_ActivatePageOf500)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ColourPushTo100Selected(benchmark::State &state)
{
    Board board;
    const QList<HxWhiteboardNode *> nodes = board.page.nodes();
    board.page.selectedEdit()->setSelection(nodes.mid(0, 100));
    const qint64 bytes = environment->bytes();
    const int files = environment->files();
    // Steps the hue by one degree per push, wrapping from 359 to 0, so no push repeats the colour
    // of the one before.
    int hue = 0;
    for (auto _ : state)
        board.page.selectedEdit()->pushColor(QColor::fromHsv(hue++ % 360, 200, 230));
    report(state, bytes, files);
}
BENCHMARK(BM_ColourPushTo100Selected)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Comes first because it creates the application and sets the temporary folder's path before a
    // node is made.
    WhiteboardBenchEnvironment env(argc, argv);
    environment = &env;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("files_added and bytes_added: what the temporary folder holds more than before the first "
                "activation or push (one file per node on screen, replaced files removed)\n");
    benchmark::Shutdown();
    return 0;
}
