// One 1280x720 picture of a QML scene from the item to I420: through the item
// capture (the grabbing effect source, HxVideoCapturer into a push frame
// block, the block converted to I420 into a frame block as the live core
// does, and HxMemorySource presenting it), against QQuickWindow::grabWindow
// followed by libyuv's conversion of the same picture. Both render the same
// scene with OpenGL (Mesa) on an X server of the benchmark's own, with the
// basic render loop so that a frame is rendered as soon as it is asked for.
// The figure is the mean wall time of one picture; the capture's own pacing
// (at most one grab per interval) is waited out between pictures and not
// counted.
//
// The capture reads its picture from the frame the window shows anyway, so
// its time includes that frame (BM_DisplayOnly on its own); grabWindow
// renders a frame of its own. The judged ratio is against grabWindow alone;
// the one against a window that also shows its frame (what an application
// that grabs its visible window pays) is printed beside it.
#include <benchxserver.h>
#include <hxmemorysource.h>
#include <hxshadereffectsource.h>
#include <hxvideocapturer.h>

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <QAbstractEventDispatcher>
#include <QAbstractVideoSurface>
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

// A lesson view: a gradient, panels, text that changes with every picture.
const char *const scene = R"(
import QtQuick 2.15
import HxQuick.Effects 1.0
Item {
    width: 1280; height: 720
    property alias mirror: mirror
    property int frame: 0
    Rectangle {
        id: content
        width: 1280; height: 720
        gradient: Gradient {
            GradientStop { position: 0; color: "#204060" }
            GradientStop { position: 1; color: "#f0e0c0" }
        }
        Repeater {
            model: 12
            Rectangle {
                x: 40 + (index % 4) * 300; y: 80 + Math.floor(index / 4) * 200
                width: 260; height: 160; radius: 12
                color: Qt.hsla(((index * 37 + frame) % 360) / 360, 0.6, 0.5, 1)
                Text { anchors.centerIn: parent; text: "Panel " + index + " / " + frame; font.pixelSize: 24 }
            }
        }
        Text { x: 40; y: 20; text: "Lesson picture " + frame; font.pixelSize: 36; color: "white" }
    }
    ShaderEffectSource { id: mirror; width: 1280; height: 720; sourceItem: content }
}
)";

// Takes the frames without copying them, as a video output's surface would
// hand them to the scene graph.
class Surface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle
            ? QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_YUV420P}
            : QList<QVideoFrame::PixelFormat> {};
    }
    bool present(const QVideoFrame &frame) override
    {
        last = frame;
        ++frames;
        return true;
    }
    QVideoFrame last;
    int frames = 0;
};

class Bench
{
public:
    bool setUp()
    {
        HxShaderEffectSource::registerQmlType();
        view.reset(new QQuickView);
        QQmlComponent component(view->engine());
        component.setData(scene, QUrl(QStringLiteral("qrc:/bench/scene.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root) {
            fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        view->setContent(QUrl(), nullptr, root);
        view->resize(Width, Height);
        view->show();
        for (int i = 0; i < 100 && !view->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!view->isExposed())
            return false;
        mirror = qobject_cast<HxShaderEffectSource *>(root->property("mirror").value<QObject *>());

        const quint32 tag = QRandomGenerator::global()->generate();
        const QString pushName
            = QStringLiteral("push_%1x%2_%3").arg(Width).arg(Height).arg(tag, 8, 16, QLatin1Char('0'));
        pushBlock.reset(new QSharedMemory(pushName));
        frameBlock.reset(new QSharedMemory(QStringLiteral("frame_%1").arg(tag, 8, 16, QLatin1Char('0'))));
        if (!pushBlock->create(Width * Height * 4 + 1024) || !frameBlock->create(20 + Width * Height * 3 / 2))
            return false;
        std::memset(frameBlock->data(), 0, size_t(frameBlock->size()));

        capturer.reset(new HxVideoCapturer);
        capturer->setMirrorItem(mirror);
        capturer->setSourceItem(mirror);
        capturer->setResolution(QSize(Width, Height));
        capturer->setInterval(25);
        capturer->setMemoryName(pushName);
        capturer->setActive(true);
        // The capturer's grab tick, to be run on demand.
        for (const QAbstractEventDispatcher::TimerInfo &timer :
             QAbstractEventDispatcher::instance()->registeredTimers(capturer.get()))
            captureTimer = timer.timerId;

        memorySource.reset(new HxMemorySource);
        memorySource->setSurface(&surface);
        memorySource->setMemoryName(frameBlock->key());
        i420.resize(size_t(Width) * Height * 3 / 2);
        return captureTimer != 0 && mirror;
    }

    void nextPicture() { view->rootObject()->setProperty("frame", ++frame); }

    // The live core's part: the new picture of the push block as I420 into
    // the frame block.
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
        frameBlock->lock();
        auto *target = static_cast<char *>(frameBlock->data());
        const qint32 frameHeader[5] = {++counter, qint32(QVideoFrame::Format_YUV420P), Width, Height, size};
        std::memcpy(target + 20, i420.data(), size_t(size));
        std::memcpy(target, frameHeader, sizeof(frameHeader));
        frameBlock->unlock();
    }

    // One picture through the capture; false when it did not come.
    bool capture()
    {
        nextPicture();
        const qint64 before = mirror->lastGrab();
        QTimerEvent tick(captureTimer);
        // The tick asks the mirror for a grab; the render loop renders it.
        QCoreApplication::sendEvent(capturer.get(), &tick);
        QElapsedTimer waiting;
        waiting.start();
        while (mirror->lastGrab() == before) {
            if (waiting.elapsed() > 2000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // The capturer's own 10 ms timer may have written it meanwhile.
        QCoreApplication::sendEvent(capturer.get(), &tick);
        qint64 written = 0;
        pushBlock->lock();
        std::memcpy(&written, pushBlock->constData(), sizeof(written));
        pushBlock->unlock();
        if (written != mirror->lastGrab())
            return false;
        relay();
        const int shown = surface.frames;
        QMetaObject::invokeMethod(memorySource.get(), "sync", Qt::DirectConnection);
        return surface.frames == shown + 1;
    }

    // The window shows its new frame, as the application's window does
    // whether or not anything captures it.
    bool display()
    {
        nextPicture();
        bool swapped = false;
        const QMetaObject::Connection connection
            = QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
        QElapsedTimer waiting;
        waiting.start();
        while (!swapped && waiting.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QObject::disconnect(connection);
        return swapped;
    }

    void reference(bool displayed)
    {
        if (displayed)
            display();
        else
            nextPicture();
        const QImage picture = view->grabWindow();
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
    }

    // Lets the capture's interval pass, untimed (and without running the
    // event loop, where the mirror's own pacer would grab meanwhile).
    void waitOutTheInterval() { QThread::msleep(30); }

    std::unique_ptr<QQuickView> view;
    HxShaderEffectSource *mirror = nullptr;
    std::unique_ptr<QSharedMemory> pushBlock;
    std::unique_ptr<QSharedMemory> frameBlock;
    std::unique_ptr<HxVideoCapturer> capturer;
    std::unique_ptr<HxMemorySource> memorySource;
    Surface surface;
    int captureTimer = 0;
    int frame = 0;
    qint32 counter = 0;
    std::vector<uint8_t> i420;
};

Bench *bench = nullptr;
double captureMs = 0;
double referenceMs = 0;
double displayedReferenceMs = 0;

void BM_ItemCaptureToMemorySource(benchmark::State &state)
{
    bench->capturer->setActive(true);
    double total = 0;
    int pictures = 0;
    for (auto _ : state) {
        bench->waitOutTheInterval();
        const auto start = std::chrono::steady_clock::now();
        if (!bench->capture()) {
            state.SkipWithError("no picture came through the capture");
            return;
        }
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++pictures;
    }
    captureMs = total * 1000 / pictures;
}

void BM_DisplayOnly(benchmark::State &state)
{
    bench->capturer->setActive(false);
    for (auto _ : state) {
        bench->waitOutTheInterval();
        const auto start = std::chrono::steady_clock::now();
        bench->display();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_GrabWindowAndLibyuv(benchmark::State &state)
{
    bench->capturer->setActive(false);
    double total = 0;
    int pictures = 0;
    for (auto _ : state) {
        bench->waitOutTheInterval();
        const auto start = std::chrono::steady_clock::now();
        bench->reference(state.range(0) != 0);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++pictures;
    }
    (state.range(0) != 0 ? displayedReferenceMs : referenceMs) = total * 1000 / pictures;
}

BENCHMARK(BM_ItemCaptureToMemorySource)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabWindowAndLibyuv)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayOnly)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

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
    if (captureMs > 0 && referenceMs > 0) {
        const double ratio = captureMs / referenceMs;
        printf("1280x720 picture to I420, capture / grabWindow+libyuv: %.2f ms / %.2f ms = %.2f (target <= "
               "1.50): %s\n",
               captureMs, referenceMs, ratio, ratio <= 1.5 ? "met" : "MISSED");
    }
    if (captureMs > 0 && displayedReferenceMs > 0) {
        printf("the same against a shown window grabbed: %.2f ms / %.2f ms = %.2f\n", captureMs,
               displayedReferenceMs, captureMs / displayedReferenceMs);
    }
    bench = nullptr;
    return 0;
}
