// The share overlay at 1280x800 while an area is being chosen: one hover
// move (the snap to the window under the pointer) and the repaint it causes,
// beside the repaint of a plain QWidget of the same size that fills itself.
// Both are painted into their backing stores and flushed to the same X
// server. Target: within 1.5x.
#include "../support/benchxserver.h"
#include "hxmaindialog.h"
#include "hxstartdialog.h"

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

class PlainWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 40, 40));
    }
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

BENCHMARK(BM_OverlayHoverRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWidgetRepaint)->Unit(benchmark::kMicrosecond);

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
    plain = new PlainWidget;
    plain->setGeometry(0, 0, 1280, 800);
    plain->show();
    return QTest::qWaitForWindowExposed(overlay) && QTest::qWaitForWindowExposed(plain)
        && overlay->size() == QSize(1280, 800);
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
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("one hover repaint at 1280x800:\n");
    const bool ok = reporter.printRatio("BM_OverlayHoverRepaint", "BM_PlainWidgetRepaint", 1.5);
    delete plain;
    return ok ? 0 : 1;
}
