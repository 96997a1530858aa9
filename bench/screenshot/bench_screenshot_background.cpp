// The screenshot's frozen desktop, under X servers of the benchmark's own at
// 1280x800 and at 3840x2160, each screen covered by a window with a
// gradient and two smaller windows to snap to:
//
// - constructing HxBackground (the screen grab, the darkened copy, the hot
//   key and the window list) against QScreen::grabWindow(0) of the same
//   screen alone. Target: within 1.2x.
// - one mouse move from one window to the other (a hover event to the
//   background): the background's snap and
//   its repaint (the part that the frame leaves and enters, as the painted
//   item repaints it) and the magnifier's move and repaint, against one
//   QScreen::grabWindow(0) of the same screen. Target: at most 0.25 (no
//   re-grab per paint). The background repainted whole is printed beside
//   it for comparison.
#include "hxamplifier.h"
#include "hxbackground.h"

#include "../support/benchinterleave.h"
#include "../support/benchxserver.h"
#include "../support/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Filled : public QRasterWindow
{
public:
    Filled(const QRect &geometry, bool gradient)
        : m_gradient(gradient)
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, m_gradient ? Qt::darkBlue : Qt::red);
        gradient.setColorAt(1, m_gradient ? Qt::yellow : Qt::green);
        painter.fillRect(QRect(QPoint(), size()), gradient);
    }

private:
    bool m_gradient;
};

QSize screenSize;
QRect first, second;

void BM_GrabWindow(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap grabbed = screen->grabWindow(0);
        benchmark::DoNotOptimize(grabbed);
    }
}

void BM_ConstructBackground(benchmark::State &state)
{
    for (auto _ : state) {
        HxBackground background;
        benchmark::DoNotOptimize(background.originPainting());
    }
}

struct MoveFixture
{
    MoveFixture()
        : backgroundImage(screenSize, QImage::Format_ARGB32_Premultiplied)
        , amplifierImage(122, 122, QImage::Format_ARGB32_Premultiplied)
    {
        amplifier.setOriginPainting(background.originPainting());
    }
    // The cursor is the user's: it moves outside the measured time.
    void moveCursor(benchmark::State &state, const QPoint &to)
    {
        state.PauseTiming();
        QCursor::setPos(to);
        QTRY_VERIFY_WITH_TIMEOUT(QCursor::pos() == to, 1000);
        state.ResumeTiming();
    }
    void repaint(const QRect &dirty)
    {
        QPainter painter(&backgroundImage);
        painter.setClipRect(dirty);
        background.paint(&painter);
        painter.end();
        amplifier.setCursorPoint(background.cursorPoint());
        QPainter magnifier(&amplifierImage);
        amplifier.paint(&magnifier);
    }
    HxBackground background;
    HxAmplifier amplifier;
    QImage backgroundImage;
    QImage amplifierImage;
};

void moveBetweenWindows(benchmark::State &state, bool whole)
{
    MoveFixture f;
    const QRect dirty = first.united(second).adjusted(-2, -2, 2, 2);
    bool toFirst = true;
    for (auto _ : state) {
        const QPoint to = (toFirst ? first : second).center();
        toFirst = !toFirst;
        f.moveCursor(state, to);
        QHoverEvent hover(QEvent::HoverMove, QPointF(to), QPointF());
        QCoreApplication::sendEvent(&f.background, &hover);
        f.repaint(whole ? QRect(QPoint(), screenSize) : dirty);
    }
}

void BM_MouseMoveRepaint(benchmark::State &state)
{
    moveBetweenWindows(state, false);
}

void BM_MouseMoveRepaintWhole(benchmark::State &state)
{
    moveBetweenWindows(state, true);
}

int runOn(const QSize &size, int argc, char **argv)
{
    screenSize = size;
    if (!benchx::startXServer(std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24")) {
        std::fprintf(stderr, "no X server for %dx%d\n", size.width(), size.height());
        return 1;
    }
    QGuiApplication app(argc, argv);
    const int k = size.width() / 1280;
    first = QRect(100 * k, 100 * k, 600 * k, 400 * k);
    second = QRect(760 * k, 300 * k, 400 * k, 300 * k);
    Filled desktop(QRect(QPoint(), size), true);
    Filled a(first, false);
    Filled b(second, false);
    for (QWindow *w :
         {static_cast<QWindow *>(&desktop), static_cast<QWindow *>(&a), static_cast<QWindow *>(&b)}) {
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return 1;
    }
    QTest::qWait(200);
    std::printf("== screen %dx%d\n", size.width(), size.height());
    benchmark::RegisterBenchmark("BM_GrabWindow", BM_GrabWindow)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("BM_ConstructBackground", BM_ConstructBackground)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("BM_MouseMoveRepaint", BM_MouseMoveRepaint)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("BM_MouseMoveRepaintWhole", BM_MouseMoveRepaintWhole)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool ok = reporter.printRatio("BM_ConstructBackground", "BM_GrabWindow", 1.2);
    ok = reporter.printRatio("BM_MouseMoveRepaint", "BM_GrabWindow", 0.25) && ok;
    ok = reporter.printRatio("BM_MouseMoveRepaintWhole", "BM_GrabWindow", 0) && ok;
    std::fflush(stdout); // the child ends with _exit
    return ok ? 0 : 1;
}

} // namespace

// Each screen size in a process of its own: a Qt application holds one
// display for its life.
int main(int argc, char **argv)
{
    hxbench::initializeInterleaved(&argc, argv);
    int result = 0;
    for (const QSize &size : {QSize(1280, 800), QSize(3840, 2160)}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            _exit(runOn(size, argc, argv));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result = 1;
    }
    return result;
}
