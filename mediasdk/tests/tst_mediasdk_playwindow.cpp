// The file player's picture output into a real X11 window (under the test
// runner's Xvfb).
#include "csdlvideotarget.h"
#include "cx11errorguard.h"
#include "hxplayertestutils.h"
#include "hxtestffmpeg.h"
#include "mediasdk.h"

#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class NativeWindow
{
public:
    NativeWindow(int width, int height)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, unsigned(width),
                                       unsigned(height), 0, 0, 0);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~NativeWindow()
    {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    bool isValid() const { return m_display && m_window; }
    void *handle() const { return reinterpret_cast<void *>(m_window); }
    void resize(int width, int height)
    {
        XResizeWindow(m_display, m_window, unsigned(width), unsigned(height));
        XSync(m_display, False);
    }
    bool isMapped()
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, m_window, &attributes);
        return attributes.map_state == IsViewable;
    }
    // Share of the pixels in the rectangle that are not black.
    double litShare(int x, int y, int width, int height)
    {
        XImage *image
            = XGetImage(m_display, m_window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int lit = 0;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if ((XGetPixel(image, column, row) & 0xffffff) != 0)
                    ++lit;
        XDestroyImage(image);
        return double(lit) / (width * height);
    }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
};

} // namespace

class TestPlayWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { HX_UnInitSDK(); }
    void drawsIntoTheWindow();
    void refusesAnUnknownWindow_data();
    void refusesAnUnknownWindow();
    void windowDestroyedWhilePlaying();
    void windowDestroyedWhileDrawing();
    void errorsOnAHeldWindowAreSwallowed();

private:
    QTemporaryDir m_dir;
};

void TestPlayWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    HX_InitSDK();
    HxTestMediaOptions options;
    options.seconds = 20;
    options.videoSize = QSize(320, 240);
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_dir.filePath("clip.mp4"), options, &error), qPrintable(error));
}

void TestPlayWindow::drawsIntoTheWindow()
{
    NativeWindow window(200, 150);
    QVERIFY(window.isValid());
    QCOMPARE(window.litShare(0, 0, 200, 150), 0.0);
    HX_HANDLE h = HX_CreateLocalPlayer();
    HxMediaRecorder recorder;
    HX_SetLocalPlayerCallBack(h, &HxMediaRecorder::video, nullptr, &recorder);
    QCOMPARE(HX_SetLocalPlayerVideoParam(h, window.handle()), 0);
    QCOMPARE(HX_InitLocalPlayer(h, m_dir.filePath("clip.mp4").toUtf8().constData()), 0);
    QCOMPARE(HX_StartLocalPlayer(h, false, nullptr), 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.videoFrames > 10, 5000);
    // Stretched over the whole window: the test picture everywhere.
    QTRY_VERIFY_WITH_TIMEOUT(window.litShare(0, 0, 200, 150) > 0.8, 5000);
    // Resized by the user: the next pictures fill the new area.
    window.resize(400, 300);
    QTRY_VERIFY_WITH_TIMEOUT(window.litShare(300, 200, 100, 100) > 0.8, 5000);
    QCOMPARE(HX_StopLocalPlayer(h), 0);
    // The caller's window stays.
    QVERIFY(window.isMapped());
    QCOMPARE(HX_UnInitLocalPlayer(h), 0);
    HX_ReleaseLocalPlayer(h);
}

void TestPlayWindow::refusesAnUnknownWindow_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("file player") << false;
    QTest::newRow("live player") << true;
}

// A window id the X server does not know: the start fails with -1 and the
// process goes on (Xlib's default error handler would have ended it).
void TestPlayWindow::refusesAnUnknownWindow()
{
    QFETCH(bool, live);
    void *gone = nullptr;
    {
        NativeWindow window(64, 48);
        QVERIFY(window.isValid());
        gone = window.handle();
    }
    const QByteArray path = m_dir.filePath("clip.mp4").toUtf8();
    HX_HANDLE h = live ? HX_CreatePullEx() : HX_CreateLocalPlayer();
    if (live) {
        QCOMPARE(HX_SetPullVideoParam(h, gone), 0);
        QCOMPARE(HX_InitPullEx(h, path.constData(), 2000), 0);
        QCOMPARE(HX_StartPullEx(h, false, nullptr), -1);
        HX_ReleasePullEx(h);
    } else {
        QCOMPARE(HX_SetLocalPlayerVideoParam(h, gone), 0);
        QCOMPARE(HX_InitLocalPlayer(h, path.constData()), 0);
        QCOMPARE(HX_StartLocalPlayer(h, false, nullptr), -1);
        HX_ReleaseLocalPlayer(h);
    }
}

// The caller destroys its window while the player draws into it: drawing
// stops, the pictures still reach the callback, and stopping (which frees
// SDL's objects on the gone window) ends normally.
void TestPlayWindow::windowDestroyedWhilePlaying()
{
    auto window = std::make_unique<NativeWindow>(200, 150);
    QVERIFY(window->isValid());
    HX_HANDLE h = HX_CreateLocalPlayer();
    HxMediaRecorder recorder;
    HX_SetLocalPlayerCallBack(h, &HxMediaRecorder::video, nullptr, &recorder);
    QCOMPARE(HX_SetLocalPlayerVideoParam(h, window->handle()), 0);
    QCOMPARE(HX_InitLocalPlayer(h, m_dir.filePath("clip.mp4").toUtf8().constData()), 0);
    QCOMPARE(HX_StartLocalPlayer(h, false, nullptr), 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.videoFrames > 5, 5000);
    window.reset();
    const int before = recorder.videoFrames;
    QTRY_VERIFY_WITH_TIMEOUT(recorder.videoFrames > before + 10, 5000);
    QCOMPARE(HX_StopLocalPlayer(h), 0);
    QCOMPARE(HX_UnInitLocalPlayer(h), 0);
    HX_ReleaseLocalPlayer(h);
}

// The caller's window goes while pictures are drawn into it as fast as they
// can be, at a different moment of a picture in every round: the process
// lives on, and the target stops drawing.
void TestPlayWindow::windowDestroyedWhileDrawing()
{
    const int width = 640;
    const int height = 480;
    std::vector<uint8_t> picture(size_t(width) * height * 3 / 2, 200);
    for (int round = 0; round < 40; ++round) {
        auto window = std::make_unique<NativeWindow>(800, 600);
        QVERIFY(window->isValid());
        CSdlVideoTarget target;
        QVERIFY(target.InitVideo());
        QVERIFY(target.Create(window->handle(), width, height));
        std::atomic<bool> stop {false};
        std::atomic<int> drawn {0};
        std::thread drawer([&] {
            while (!stop) {
                if (target.Draw(picture.data(), width))
                    ++drawn;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(drawn > 2, 5000);
        std::this_thread::sleep_for(std::chrono::microseconds((round * 1931) % 20000));
        window.reset();
        QTest::qWait(30); // a picture already being drawn may still land
        const int after = drawn;
        QTest::qWait(60); // long enough for several pictures had the drawing gone on
        stop = true;
        drawer.join();
        QVERIFY2(
            drawn - after <= 1,
            qPrintable(
                QStringLiteral("round %1: %2 pictures into a gone window").arg(round).arg(drawn - after)));
    }
}

namespace {

std::vector<unsigned long> s_hostSaw;

int hostHandler(Display *, XErrorEvent *event)
{
    s_hostSaw.push_back(event->resourceid);
    return 0;
}

// Asks about a window that does not exist, as SDL does about a window that
// went away while a picture was drawn, and waits for the error.
void askAbout(Display *display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
}

} // namespace

// Errors about a window a target holds go nowhere; every other error reaches
// the handler the process had, also when it was set after the guard and
// hands on to it (as SDL's handler hands on to the one it found).
void TestPlayWindow::errorsOnAHeldWindowAreSwallowed()
{
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    const Window held = 0x3ffff1;
    const Window other = 0x3ffff2;
    s_hostSaw.clear();
    const XErrorHandler before = XSetErrorHandler(hostHandler);
    CX11ErrorGuard::Hold(held);
    askAbout(display, held);
    askAbout(display, other);
    QCOMPARE(s_hostSaw, std::vector<unsigned long>({other}));

    // Released: the host hears of it again.
    CX11ErrorGuard::Release(held);
    askAbout(display, held);
    QCOMPARE(s_hostSaw, std::vector<unsigned long>({other, held}));

    // Held twice, released once: still held.
    CX11ErrorGuard::Hold(held);
    CX11ErrorGuard::Hold(held);
    CX11ErrorGuard::Release(held);
    s_hostSaw.clear();
    askAbout(display, held);
    QVERIFY(s_hostSaw.empty());
    CX11ErrorGuard::Release(held);

    XSetErrorHandler(before);
    XCloseDisplay(display);
}

QTEST_GUILESS_MAIN(TestPlayWindow)
#include "tst_mediasdk_playwindow.moc"
