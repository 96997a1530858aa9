// A hand-drawn 1,000-point pencil stroke from its points to its PNG file
// (fitting, outline, render, write) beside QPainter drawing the raw polyline
// with the same round pen into a pixmap of the same size, saved the same way
// (a fresh name in the temporary folder, the previous file removed).
// Target: within 1.25 times the reference. Also prints the fit per point.
#include "bench_whiteboardbench.h"
#include "hxteststrokes.h"
#include "ratioreporter.h"

#include "hxwhiteboardpencilnode.h"
#include "mvstandardpaths.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QUuid>

namespace {

const double penWidth = 2.0; // the pencil tool's width
const QColor penColor("#f44336");

const QVector<QPointF> &stroke()
{
    static const QVector<QPointF> points = hxtest::handDrawnStroke(1000, 2024);
    return points;
}

void BM_PencilSetPoints(benchmark::State &state)
{
    HxWhiteboardPencilNode node;
    node.setColor(penColor);
    node.setWidth(penWidth);
    for (auto _ : state)
        node.setPoints(stroke());
    state.SetItemsProcessed(state.iterations() * stroke().size());
}
BENCHMARK(BM_PencilSetPoints)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_QPainterPolyline(benchmark::State &state)
{
    // The pixmap as large as the node's: the polyline's pen bounds plus 8.
    HxWhiteboardPencilNode sized;
    sized.setColor(penColor);
    sized.setWidth(penWidth);
    sized.setPoints(stroke());
    const QRectF box = sized.outlineHitBox();
    const QPolygonF polyline(stroke());
    QPixmap pixmap(box.size().toSize());
    QString previous;
    for (auto _ : state) {
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-box.left(), -box.top());
            painter.setPen(QPen(QBrush(penColor), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(polyline);
        }
        const QString path
            = MvStandardPaths::tempPath(QUuid::createUuid().toString() + QStringLiteral(".png"));
        pixmap.save(path);
        if (!previous.isEmpty())
            QFile::remove(previous);
        previous = path;
    }
    QFile::remove(previous);
    state.SetItemsProcessed(state.iterations() * stroke().size());
}
BENCHMARK(BM_QPainterPolyline)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FitStroke(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HxWhiteboardPencilNode::fitStroke(stroke(), 1.5));
    state.SetItemsProcessed(state.iterations() * stroke().size());
}
BENCHMARK(BM_FitStroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    WhiteboardBenchEnvironment environment(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.printRatio("BM_PencilSetPoints/min_time:2.000", "BM_QPainterPolyline/min_time:2.000", 0)) {
        const double ratio = reporter.seconds("BM_PencilSetPoints/min_time:2.000")
            / reporter.seconds("BM_QPainterPolyline/min_time:2.000");
        std::printf("target <= 1.25: %s\n", ratio <= 1.25 ? "met" : "MISSED");
    }
    const double fit = reporter.seconds("BM_FitStroke");
    if (fit > 0)
        std::printf("fitting alone: %.1f ns per point (%d points, %d segments)\n",
                    fit * 1e9 / stroke().size(), stroke().size(),
                    int(HxWhiteboardPencilNode::fitStroke(stroke(), 1.5).size()));
    benchmark::Shutdown();
    return 0;
}
