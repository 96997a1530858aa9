// The share overlay at 1280x800 while an area is being chosen: one hover
// move (the snap to the window under the pointer) and the repaint it causes,
// beside the repaint of a plain QWidget of the same size and the same kind
// of window (a translucent top-level, as the dimming over the desktop needs)
// that fills itself with the dimming colour. All are painted into their
// backing stores and flushed to the same X server. Target: within 1.5x. An
// opaque plain widget is printed for comparison: a translucent window costs
// more by itself (its backing store is cleared before every paint and holds
// alpha), whatever it paints.
#include "../support/benchxserver.h"
#include "hxmaindialog.h"
#include "hxstartdialog.h"

#include "../support/benchinterleave.h"
#include "../support/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cstdio>

namespace {

QWidget *overlay = nullptr;
QWidget *plain = nullptr;
QWidget *translucent = nullptr;

class PlainWidget : public QWidget
{
public:
    explicit PlainWidget(const QColor &colour)
        : m_colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

void BM_OverlayHoverRepaint(benchmark::State &state)
{
    int step = 0;
    for (auto _ : state) {
        const QPointF pos(600 + (step++ % 2), 400);
        QMouseEvent move(QEvent::MouseMove, pos, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &move);
        overlay->repaint();
    }
}

void BM_PlainWidgetRepaint(benchmark::State &state)
{
    for (auto _ : state)
        plain->repaint();
}

void BM_TranslucentPlainWidgetRepaint(benchmark::State &state)
{
    for (auto _ : state)
        translucent->repaint();
}

BENCHMARK(BM_OverlayHoverRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7);
BENCHMARK(BM_TranslucentPlainWidgetRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7);
BENCHMARK(BM_PlainWidgetRepaint)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7);

// The overlay in area selection, as the chooser's confirm leaves it, with
// a window under the pointer to snap to.
bool prepare(std::unique_ptr<QWidget> *window, std::unique_ptr<HxMainDialog> *dialog)
{
    *window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    (*window)->setGeometry(400, 250, 500, 300);
    (*window)->show();
    QCursor::setPos(600, 400);
    if (!QTest::qWaitForWindowExposed(window->get()))
        return false;
    *dialog = std::make_unique<HxMainDialog>();
    auto *chooser = (*dialog)->findChild<HxStartDialog *>();
    Q_EMIT chooser->signalShareMode(1);
    Q_EMIT chooser->signalConfirm();
    overlay = dialog->get();
    plain = new PlainWidget(QColor(40, 40, 40));
    plain->setGeometry(0, 0, 1280, 800);
    plain->show();
    translucent = new PlainWidget(QColor(0, 0, 0, 127));
    translucent->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    translucent->setAttribute(Qt::WA_TranslucentBackground);
    translucent->setGeometry(0, 0, 1280, 800);
    translucent->show();
    return QTest::qWaitForWindowExposed(overlay) && QTest::qWaitForWindowExposed(plain)
        && QTest::qWaitForWindowExposed(translucent) && overlay->size() == QSize(1280, 800);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchx::startXServer()) {
        std::fprintf(stderr, "no X server: Xvfb did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    std::unique_ptr<HxMainDialog> dialog;
    if (!prepare(&window, &dialog)) {
        std::fprintf(stderr, "the windows did not appear\n");
        return 1;
    }
    hxbench::initializeInterleaved(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("one hover repaint at 1280x800:\n");
    const bool ok = reporter.printRatio("BM_OverlayHoverRepaint/min_time:0.300",
                                        "BM_TranslucentPlainWidgetRepaint/min_time:0.300", 1.5);
    reporter.printRatio("BM_OverlayHoverRepaint/min_time:0.300", "BM_PlainWidgetRepaint/min_time:0.300", 0);
    reporter.printRatio("BM_TranslucentPlainWidgetRepaint/min_time:0.300",
                        "BM_PlainWidgetRepaint/min_time:0.300", 0);
    delete translucent;
    delete plain;
    return ok ? 0 : 1;
}
