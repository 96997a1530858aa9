// The desktop share at 960x540 for 10 s, in CPU time, under an X server of
// the benchmark's own: the live core's path (the shared window's rectangle,
// a 32-bit grab of its area, the fit into 960x540 and the I420 conversion)
// at the present rate of 960x540 (every 60 ms), against ffmpeg's x11grab of
// the same 1280x720 area at the same rate, scaled to 960x540 yuv420p into
// the null muxer. Target: within 1.5x.
//
// The window's content does not change, so grabbing only as often as
// pictures are presented pushes the same pictures as grabbing every 10 ms.
#include "hxdesktopcapture.h"

#include "../support/benchxserver.h"
#include "../support/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Seconds = 10;
constexpr int PresentMs = 60;
const QSize Area(1280, 720);
const QSize Resolution(960, 540);

QLabel *window = nullptr;

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A window whose inset area (8 pixels in) is the 1280x720 at (8, 8).
void openWindow()
{
    QPixmap picture(Area.width() + 16, Area.height() + 16);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, picture.width(), picture.height());
    gradient.setColorAt(0, QColor(20, 60, 120));
    gradient.setColorAt(1, QColor(240, 220, 180));
    painter.fillRect(picture.rect(), gradient);
    for (int i = 0; i < 40; ++i)
        painter.drawText(40 + (i % 5) * 240, 40 + (i / 5) * 80, QStringLiteral("Lesson line %1").arg(i));
    painter.end();
    window = new QLabel;
    window->setAttribute(Qt::WA_NativeWindow);
    window->setPixmap(picture);
    window->setGeometry(0, 0, picture.width(), picture.height());
    window->show();
    QTest::qWaitForWindowExposed(window);
    QTest::qWait(300);
}

void BM_LiveCoreDesktopShare(benchmark::State &state)
{
    for (auto _ : state) {
        HxDesktopCapture capture;
        QByteArray i420(Resolution.width() * Resolution.height() * 3 / 2, 0);
        const auto id = quint32(window->winId());
        int pictures = 0;
        // The live core's capture tick: every 10 ms, grabbing when due.
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (capture.captureIfDue(id, Resolution, i420, PresentMs))
                ++pictures;
        });
        QEventLoop loop;
        QTimer::singleShot(Seconds * 1000, &loop, &QEventLoop::quit);
        const double before = processCpuSeconds();
        tick.start();
        loop.exec();
        tick.stop();
        state.SetIterationTime(processCpuSeconds() - before);
        state.counters["pictures"] = pictures;
    }
}

void BM_FfmpegX11Grab(benchmark::State &state)
{
    const std::string rate = std::to_string(1000.0 / PresentMs);
    const std::string size = std::to_string(Area.width()) + "x" + std::to_string(Area.height());
    const std::string display = qgetenv("DISPLAY").toStdString();
    const std::string duration = std::to_string(Seconds);
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execlp("ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-f", "x11grab", "-framerate", rate.c_str(),
                   "-video_size", size.c_str(), "-grab_x", "8", "-grab_y", "8", "-draw_mouse", "0", "-i",
                   display.c_str(), "-t", duration.c_str(), "-vf", "scale=960:540", "-pix_fmt", "yuv420p",
                   "-f", "null", "-", nullptr);
            _exit(127);
        }
        int status = 0;
        rusage usage {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                               + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
    }
}

BENCHMARK(BM_LiveCoreDesktopShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegX11Grab)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !benchx::startXServer("1920x1080x24")) {
        std::fprintf(stderr, "no X server: Xvfb did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    openWindow();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("CPU seconds for %d s of desktop share at 960x540:\n", Seconds);
    const bool ok = reporter.printRatio("BM_LiveCoreDesktopShare/iterations:1/manual_time",
                                        "BM_FfmpegX11Grab/iterations:1/manual_time", 1.5);
    delete window;
    return ok ? 0 : 1;
}
