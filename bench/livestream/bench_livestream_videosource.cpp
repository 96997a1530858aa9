// One 1280x720 picture of a QML scene from the module's HxVideoSource to
// I420: the source item fitted into the white-padded frame by the source's
// two effect sources, grabbed by its capturer into a push frame block and
// converted as the live core does, against QQuickWindow::grabWindow of a
// window that shows the same padded picture, followed by libyuv's
// conversion. Both render with OpenGL (Mesa) on an X server of the
// benchmark's own with the basic render loop. The video source sits off
// screen, as the stream window places it. The figures are the mean (and the
// median) wall time of one picture; the capture's own pacing is waited out
// between pictures and not counted. The three ways take turns in short runs,
// so that a shared machine's load falls on all alike. The capture's time
// includes the frame its window shows anyway (BM_DisplayOnly on its own);
// grabWindow renders one of its own. The judged ratio is against grabWindow
// alone; the one against a shown window grabbed counts a shown frame on both
// sides.
#include <benchxserver.h>
#include <hxshadereffectsource.h>
#include <hxvideocapturer.h>

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSharedMemory>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

// A 4:3 lesson view, fitted into the 1280x720 output with white beside it.
const char *const lesson = R"(
        Rectangle {
            id: content
            width: 960; height: 720
            gradient: Gradient {
                GradientStop { position: 0; color: "#204060" }
                GradientStop { position: 1; color: "#f0e0c0" }
            }
            Repeater {
                model: 12
                Rectangle {
                    x: 30 + (index % 4) * 230; y: 80 + Math.floor(index / 4) * 200
                    width: 200; height: 160; radius: 12
                    color: Qt.hsla(((index * 37 + frame) % 360) / 360, 0.6, 0.5, 1)
                    Text { anchors.centerIn: parent; text: "Panel " + index + " / " + frame; font.pixelSize: 24 }
                }
            }
            Text { x: 30; y: 20; text: "Lesson picture " + frame; font.pixelSize: 36; color: "white" }
        })";

// The module's video source over the lesson.
QByteArray captureScene()
{
    return QByteArray(R"(
import QtQuick 2.15
import HxQuick.LiveStream 1.0
Item {
    id: root
    width: 1280; height: 720
    clip: true
    property int frame: 0
    property alias source: source
    Item {
        width: 960; height: 720)")
        + lesson + R"(
    }
    HxVideoSource { id: source; x: -width - 100; sourceItem: content; resolution: Qt.size(1280, 720) }
}
)";
}

// The window of the reference shows the same padded picture itself.
QByteArray referenceScene()
{
    return QByteArray(R"(
import QtQuick 2.15
Rectangle {
    id: root
    width: 1280; height: 720
    color: "white"
    property int frame: 0
    Item {
        x: 160; width: 960; height: 720)")
        + lesson + R"(
    }
}
)";
}

class Bench
{
public:
    static QQuickView *show(const QByteArray &qml)
    {
        auto *view = new QQuickView;
        view->engine()->addImportPath(QStringLiteral(HX_STAGE_IMPORTS));
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/bench/scene.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root) {
            fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            delete view;
            return nullptr;
        }
        view->setContent(QUrl(), nullptr, root);
        view->resize(Width, Height);
        view->show();
        for (int i = 0; i < 100 && !view->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return view;
    }

    bool setUp()
    {
        view.reset(show(captureScene()));
        referenceView.reset(show(referenceScene()));
        if (!view || !referenceView || !view->isExposed() || !referenceView->isExposed())
            return false;
        QObject *source = view->rootObject()->property("source").value<QObject *>();
        capturer = source ? source->findChild<HxVideoCapturer *>() : nullptr;
        if (!capturer)
            return false;
        mirror = qobject_cast<HxShaderEffectSource *>(capturer->mirrorItem());

        const quint32 tag = QRandomGenerator::global()->generate();
        const QString pushName
            = QStringLiteral("push_%1x%2_%3").arg(Width).arg(Height).arg(tag, 8, 16, QLatin1Char('0'));
        pushBlock.reset(new QSharedMemory(pushName));
        if (!pushBlock->create(Width * Height * 4 + 1024))
            return false;
        source->setProperty("memoryName", pushName);
        capturer->setInterval(25);
        source->setProperty("active", true);
        i420.resize(size_t(Width) * Height * 3 / 2);
        activateCapture(true);
        return captureTimer != 0 && mirror;
    }

    // Off while the references are measured, so that the mirror's own pacer
    // renders nothing meanwhile.
    void activateCapture(bool on)
    {
        capturer->setActive(on);
        captureTimer = 0;
        // The capturer's grab tick, to be run on demand.
        for (const QAbstractEventDispatcher::TimerInfo &timer :
             QAbstractEventDispatcher::instance()->registeredTimers(capturer))
            captureTimer = timer.timerId;
    }

    // A new picture in one of the two windows only, so neither path pays
    // for rendering the other's.
    void nextPicture(QQuickView *in) { in->rootObject()->setProperty("frame", ++frame); }

    // The live core's part: the new picture of the push block as I420.
    void relay()
    {
        pushBlock->lock();
        const auto *block = static_cast<const char *>(pushBlock->constData());
        qint64 header[4];
        std::memcpy(header, block, sizeof(header));
        int size = 0;
        HxVideoCapturer::rgb2yuv420(block + 32, int(header[2]), int(header[3]),
                                    header[1] == QImage::Format_RGBA8888_Premultiplied ? 1 : 0, i420.data(),
                                    Width, Height, size);
        pushBlock->unlock();
        benchmark::DoNotOptimize(i420.data());
    }

    // One picture through the capture; false when it did not come.
    bool capture()
    {
        nextPicture(view.get());
        const qint64 before = mirror->lastGrab();
        QTimerEvent tick(captureTimer);
        // The tick asks the mirror for a grab; the render loop renders it.
        QCoreApplication::sendEvent(capturer, &tick);
        QElapsedTimer waiting;
        waiting.start();
        while (mirror->lastGrab() == before) {
            if (waiting.elapsed() > 2000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // The capturer's own 10 ms timer may have written it meanwhile.
        QCoreApplication::sendEvent(capturer, &tick);
        qint64 written = 0;
        pushBlock->lock();
        std::memcpy(&written, pushBlock->constData(), sizeof(written));
        pushBlock->unlock();
        if (written != mirror->lastGrab())
            return false;
        relay();
        return true;
    }

    // The window shows its new frame, as the application's window does
    // whether or not anything captures it.
    bool display()
    {
        nextPicture(referenceView.get());
        bool swapped = false;
        const QMetaObject::Connection connection
            = QObject::connect(referenceView.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
        QElapsedTimer waiting;
        waiting.start();
        while (!swapped && waiting.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QObject::disconnect(connection);
        return swapped;
    }

    bool reference(bool displayed)
    {
        if (displayed && !display())
            return false;
        if (!displayed)
            nextPicture(referenceView.get());
        const QImage picture = referenceView->grabWindow();
        const auto *pixels = picture.constBits();
        uint8_t *y = i420.data();
        uint8_t *u = y + Width * Height;
        uint8_t *v = u + Width * Height / 4;
        if (picture.format() == QImage::Format_RGBA8888
            || picture.format() == QImage::Format_RGBA8888_Premultiplied
            || picture.format() == QImage::Format_RGBX8888)
            libyuv::ABGRToI420(pixels, picture.bytesPerLine(), y, Width, u, Width / 2, v, Width / 2, Width,
                               Height);
        else
            libyuv::ARGBToI420(pixels, picture.bytesPerLine(), y, Width, u, Width / 2, v, Width / 2, Width,
                               Height);
        benchmark::DoNotOptimize(i420.data());
        return !picture.isNull();
    }

    // Lets the capture's interval pass, untimed (and without running the
    // event loop, where the mirror's own pacer would grab meanwhile).
    void waitOutTheInterval() { QThread::msleep(30); }

    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QQuickView> referenceView;
    HxShaderEffectSource *mirror = nullptr;
    std::unique_ptr<QSharedMemory> pushBlock;
    HxVideoCapturer *capturer = nullptr;
    int captureTimer = 0;
    int frame = 0;
    std::vector<uint8_t> i420;
};

Bench *bench = nullptr;

std::vector<double> captureMs;
std::vector<double> referenceMs;
std::vector<double> displayedReferenceMs;

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

template<typename Work> double millisecondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    const bool done = work();
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return done ? ms : -1;
}

// Settles a switch between the windows untimed: the first picture after it
// pays for the context moving to the other window, and a frame the other
// window still had due is rendered now rather than inside a measurement.
template<typename Work> void settle(Work work)
{
    bench->waitOutTheInterval();
    work();
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 40)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Pictures of each way in turn, in short runs, so that a shared machine's
// changing load falls on all of them alike.
template<typename Work> bool measure(int pictures, std::vector<double> &into, Work work)
{
    settle(work);
    for (int i = 0; i < pictures; ++i) {
        bench->waitOutTheInterval();
        const double ms = millisecondsOf(work);
        if (ms < 0)
            return false;
        into.push_back(ms);
    }
    return true;
}

void BM_CaptureBesideGrabWindow(benchmark::State &state)
{
    constexpr int picturesPerRun = 10;
    for (auto _ : state) {
        const size_t before = captureMs.size();
        bench->activateCapture(true);
        if (!measure(picturesPerRun, captureMs, [] { return bench->capture(); })) {
            state.SkipWithError("no picture came through the capture");
            return;
        }
        bench->activateCapture(false);
        measure(picturesPerRun, referenceMs, [] { return bench->reference(false); });
        measure(picturesPerRun, displayedReferenceMs, [] { return bench->reference(true); });
        double seconds = 0;
        for (size_t i = before; i < captureMs.size(); ++i)
            seconds += captureMs[i] / 1000;
        state.SetIterationTime(seconds / picturesPerRun);
    }
    state.counters["grabWindow_ms"] = mean(referenceMs);
    state.counters["shownGrab_ms"] = mean(displayedReferenceMs);
}

void BM_DisplayOnly(benchmark::State &state)
{
    bench->activateCapture(false);
    for (auto _ : state) {
        bench->waitOutTheInterval();
        const auto start = std::chrono::steady_clock::now();
        bench->display();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_CaptureBesideGrabWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayOnly)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void printRatios()
{
    if (captureMs.empty())
        return;
    const double ratio = mean(captureMs) / mean(referenceMs);
    printf("1280x720 padded picture to I420, video source / grabWindow+libyuv: %.2f ms / %.2f ms = %.2f "
           "(target <= 1.50): %s\n",
           mean(captureMs), mean(referenceMs), ratio, ratio <= 1.5 ? "met" : "MISSED");
    printf("the same against a shown window grabbed: %.2f ms / %.2f ms = %.2f\n", mean(captureMs),
           mean(displayedReferenceMs), mean(captureMs) / mean(displayedReferenceMs));
    printf("medians: %.2f ms / %.2f ms = %.2f; shown window grabbed %.2f ms: %.2f\n", median(captureMs),
           median(referenceMs), median(captureMs) / median(referenceMs), median(displayedReferenceMs),
           median(captureMs) / median(displayedReferenceMs));
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchx::prepareUnpacedRendering()) {
        fprintf(stderr, "no X server: Xvfb did not start\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    Bench instance;
    if (!instance.setUp()) {
        fprintf(stderr, "the scene or the shared-memory blocks could not be set up\n");
        return 1;
    }
    bench = &instance;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    bench = nullptr;
    return 0;
}
