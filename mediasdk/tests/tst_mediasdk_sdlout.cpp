// The SDL outputs: the preview renderer, the picture player and the PCM
// player. Run twice: on SDL's dummy drivers, and under Xvfb into a real X11
// window that the test made (as a caller hands its window's id).
#include "caudioplay.h"
#include "cvideoplay.h"
#include "cvideorender.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>
#include <vector>

namespace {

struct Rgb
{
    int r, g, b;
};

struct Colour
{
    const char *name;
    uint8_t y, u, v;
    Rgb rgb;
};

// BT.601 studio-range values of full red, green and blue.
const Colour red {"red", 81, 90, 240, {255, 0, 0}};
const Colour green {"green", 145, 54, 34, {0, 255, 0}};
const Colour blue {"blue", 41, 240, 110, {0, 0, 255}};

std::vector<uint8_t> solidFrame(int width, int height, const Colour &c)
{
    std::vector<uint8_t> frame(size_t(width) * height * 3 / 2);
    const size_t luma = size_t(width) * height;
    std::fill(frame.begin(), frame.begin() + luma, c.y);
    std::fill(frame.begin() + luma, frame.begin() + luma + luma / 4, c.u);
    std::fill(frame.begin() + luma + luma / 4, frame.end(), c.v);
    return frame;
}

bool near(const Rgb &seen, const Rgb &wanted)
{
    return std::abs(seen.r - wanted.r) < 40 && std::abs(seen.g - wanted.g) < 40
        && std::abs(seen.b - wanted.b) < 40;
}

// The test's own X connection, open for the whole run: an X server resets
// itself (and drops new clients meanwhile) whenever its last client leaves.
Display *testDisplay = nullptr;

// The caller's window: an X11 window under Xvfb; on the dummy driver any
// handle will do, and the pixels are read from the SDL window's surface.
class CallerWindow
{
public:
    CallerWindow(int width, int height)
    {
        m_display = testDisplay;
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, unsigned(width),
                                       unsigned(height), 0, 0, 0);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        QTRY_VERIFY_WITH_TIMEOUT(viewable(), 5000);
    }
    ~CallerWindow()
    {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }

    bool isX11() const { return m_display != nullptr; }
    void *handle() const
    {
        return isX11() ? reinterpret_cast<void *>(m_window) : reinterpret_cast<void *>(1);
    }

    void resize(int width, int height)
    {
        XResizeWindow(m_display, m_window, unsigned(width), unsigned(height));
        XSync(m_display, False);
    }

    Rgb pixel(SDL_Window *sdlWindow, int x, int y) const
    {
        if (isX11()) {
            XImage *image = XGetImage(m_display, m_window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                return {-1, -1, -1};
            const unsigned long p = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
        }
        SDL_Surface *surface = sdlWindow ? SDL_GetWindowSurface(sdlWindow) : nullptr;
        if (!surface || x >= surface->w || y >= surface->h)
            return {-1, -1, -1};
        SDL_LockSurface(surface);
        const auto *row = static_cast<const uint8_t *>(surface->pixels) + y * surface->pitch;
        Uint32 value = 0;
        std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        SDL_UnlockSurface(surface);
        Uint8 r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return {r, g, b};
    }

private:
    bool viewable() const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, m_window, &attributes) && attributes.map_state == IsViewable;
    }

    Display *m_display = nullptr;
    Window m_window = 0;
};

} // namespace

class TestSdlOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void render_drawsNewestFramesOfFullRing();
    void render_startWhileRunningChangesNothing();
    void render_skipsFramesOfAnotherSize();
    void render_refusesMissingWindow();
    void outputs_refuseUnknownXWindow();
    void render_restartsAfterStop();
    void render_followsResizedWindow();
    void videoPlay_drawsOnCallingThread();
    void audioPlay_deviceTakesEveryByteInOrder();
    void audioPlay_withoutDeviceOrAfterStop();
};

void TestSdlOutput::initTestCase()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        testDisplay = XOpenDisplay(nullptr);
        QVERIFY(testDisplay);
    }
    qInfo("video driver: %s", testDisplay ? "x11" : "dummy");
}

void TestSdlOutput::cleanupTestCase()
{
    if (testDisplay)
        XCloseDisplay(testDisplay);
    testDisplay = nullptr;
}

void TestSdlOutput::render_drawsNewestFramesOfFullRing()
{
    const int w = 160, h = 120;
    CallerWindow window(w, h);
    CVideoRender render;
    // Six frames before the render thread runs: the oldest (blue) is gone.
    const Colour colours[] = {blue, green, green, green, green, red};
    for (const Colour &c : colours)
        QCOMPARE(render.AddFrame(solidFrame(w, h, c).data(), w, h), 0);
    QCOMPARE(render.QueuedFrames(), CVideoRender::RingCapacity);

    int owner = 0;
    QCOMPARE(render.StartRender(&owner, window.handle(), w, h), 0);
    QVERIFY(render.IsRunning());
    QCOMPARE(render.Owner(), static_cast<void *>(&owner));
    QTRY_COMPARE(render.FramesDrawn(), uint64_t(5));
    QCOMPARE(render.QueuedFrames(), 0);
    if (window.isX11())
        QTRY_VERIFY(near(window.pixel(render.Window(), w / 2, h / 2), red.rgb));
    QCOMPARE(render.StopRender(), 0);
    QVERIFY(!render.IsRunning());
    if (!window.isX11())
        QVERIFY(near(window.pixel(render.Window(), w / 2, h / 2), red.rgb));
}

void TestSdlOutput::render_startWhileRunningChangesNothing()
{
    CallerWindow window(64, 48);
    CVideoRender render;
    int first = 0, second = 0;
    QCOMPARE(render.StartRender(&first, window.handle(), 64, 48), 0);
    SDL_Window *sdlWindow = render.Window();
    QCOMPARE(render.StartRender(&second, window.handle(), 32, 24), 0);
    QCOMPARE(render.Owner(), static_cast<void *>(&first));
    QCOMPARE(render.Window(), sdlWindow);
    QCOMPARE(render.AddFrame(solidFrame(64, 48, green).data(), 64, 48), 0);
    QTRY_COMPARE(render.FramesDrawn(), uint64_t(1));
    render.StopRender();
}

void TestSdlOutput::render_skipsFramesOfAnotherSize()
{
    const int w = 160, h = 120;
    CallerWindow window(w, h);
    CVideoRender render;
    QCOMPARE(render.StartRender(nullptr, window.handle(), w, h), 0);
    // Smaller than the texture: drawing it would read past its end.
    QCOMPARE(render.AddFrame(solidFrame(64, 48, blue).data(), 64, 48), 0);
    QCOMPARE(render.AddFrame(solidFrame(w, h, green).data(), w, h), 0);
    QTRY_COMPARE(render.QueuedFrames(), 0);
    QTRY_COMPARE(render.FramesDrawn(), uint64_t(1));
    QCOMPARE(render.AddFrame(nullptr, w, h), -1);
    QCOMPARE(render.AddFrame(solidFrame(w, h, green).data(), 0, h), -1);
    render.StopRender();
    QCOMPARE(render.FramesDrawn(), uint64_t(1));
}

void TestSdlOutput::render_refusesMissingWindow()
{
    CVideoRender render;
    QCOMPARE(render.StartRender(nullptr, nullptr, 64, 48), -1);
    QVERIFY(!render.IsRunning());
    CallerWindow window(64, 48);
    QCOMPARE(render.StartRender(nullptr, window.handle(), 0, 48), -1);
    QVERIFY(!render.IsRunning());
    QCOMPARE(render.StopRender(), 0);
}

// An id the X server does not know (here one of a window that was just
// destroyed) is refused; Xlib's default error handler would end the process.
void TestSdlOutput::outputs_refuseUnknownXWindow()
{
    if (!testDisplay)
        QSKIP("only X11 has window ids to check");
    const Window gone
        = XCreateSimpleWindow(testDisplay, DefaultRootWindow(testDisplay), 0, 0, 64, 48, 0, 0, 0);
    XDestroyWindow(testDisplay, gone);
    XSync(testDisplay, False);
    void *handle = reinterpret_cast<void *>(gone);

    CVideoRender render;
    QCOMPARE(render.StartRender(nullptr, handle, 64, 48), -1);
    QVERIFY(!render.IsRunning());
    CVideoPlay play;
    QCOMPARE(play.StartPlay(nullptr, handle, 64, 48), -1);
    QVERIFY(!play.IsActive());
    // A pixmap is no window either.
    const Pixmap pixmap = XCreatePixmap(testDisplay, DefaultRootWindow(testDisplay), 64, 48,
                                        unsigned(DefaultDepth(testDisplay, DefaultScreen(testDisplay))));
    XSync(testDisplay, False);
    QCOMPARE(render.StartRender(nullptr, reinterpret_cast<void *>(pixmap), 64, 48), -1);
    XFreePixmap(testDisplay, pixmap);
    // Still alive: a real window works afterwards.
    CallerWindow window(64, 48);
    QCOMPARE(render.StartRender(nullptr, window.handle(), 64, 48), 0);
    QCOMPARE(render.StopRender(), 0);
}

void TestSdlOutput::render_restartsAfterStop()
{
    const int w = 96, h = 64;
    CallerWindow window(w, h);
    CVideoRender render;
    QCOMPARE(render.StartRender(nullptr, window.handle(), w, h), 0);
    render.AddFrame(solidFrame(w, h, blue).data(), w, h);
    QTRY_COMPARE(render.FramesDrawn(), uint64_t(1));
    QCOMPARE(render.StopRender(), 0);
    QVERIFY(render.Window());

    QCOMPARE(render.StartRender(nullptr, window.handle(), w, h), 0);
    render.AddFrame(solidFrame(w, h, green).data(), w, h);
    QTRY_COMPARE(render.FramesDrawn(), uint64_t(2));
    if (window.isX11())
        QTRY_VERIFY(near(window.pixel(render.Window(), w - 1, h - 1), green.rgb));
    QCOMPARE(render.StopRender(), 0);
    if (!window.isX11())
        QVERIFY(near(window.pixel(render.Window(), w - 1, h - 1), green.rgb));
}

void TestSdlOutput::render_followsResizedWindow()
{
    CallerWindow window(160, 120);
    if (!window.isX11())
        QSKIP("needs a window that someone else resizes (X11)");
    CVideoRender render;
    QCOMPARE(render.StartRender(nullptr, window.handle(), 160, 120), 0);
    render.AddFrame(solidFrame(160, 120, blue).data(), 160, 120);
    QTRY_VERIFY(near(window.pixel(render.Window(), 150, 110), blue.rgb));

    window.resize(400, 300);
    // The picture is stretched over the new client area, its corner too.
    int frames = 0;
    QTRY_VERIFY((render.AddFrame(solidFrame(160, 120, red).data(), 160, 120), ++frames,
                 near(window.pixel(render.Window(), 390, 290), red.rgb)));
    QVERIFY(near(window.pixel(render.Window(), 10, 10), red.rgb));
    render.StopRender();
}

void TestSdlOutput::videoPlay_drawsOnCallingThread()
{
    const int w = 128, h = 96;
    CallerWindow window(w, h);
    CVideoPlay play;
    int owner = 0;
    QCOMPARE(play.StartPlay(&owner, window.handle(), w, h), 0);
    QVERIFY(play.IsActive());
    QCOMPARE(play.Width(), w);
    QCOMPARE(play.StartPlay(nullptr, window.handle(), w, h), 0);
    QCOMPARE(play.Owner(), static_cast<void *>(&owner));

    // The old puller draws on its decode thread, not the one that started.
    const std::vector<uint8_t> frame = solidFrame(w, h, green);
    std::thread decoder([&] { QCOMPARE(play.Play(frame.data(), w), 0); });
    decoder.join();
    QTRY_VERIFY(near(window.pixel(play.Window(), w / 2, h / 2), green.rgb));

    QCOMPARE(play.StopPlay(), 0);
    QVERIFY(!play.IsActive());
    play.DestroyOutput();
    // Without its objects the player draws nothing, and says so by nothing.
    QCOMPARE(play.Play(frame.data(), w), 0);
    QVERIFY(!play.Window());
}

void TestSdlOutput::audioPlay_deviceTakesEveryByteInOrder()
{
    // SDL's disk driver writes what the device plays into a file.
    QTemporaryDir dir;
    const QString file = dir.filePath("played.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
    qputenv("SDL_DISKAUDIODELAY", "1");

    QByteArray blocks;
    {
        CAudioPlay play;
        int owner = 0;
        QCOMPARE(play.StartPlay(&owner), 0);
        QCOMPARE(play.Owner(), static_cast<void *>(&owner));
        QVERIFY(play.IsActive());
        // 8192 bytes, then a short block: two device blocks and a part of one.
        for (int bytes : {8192, 1000}) {
            QByteArray block(bytes, Qt::Uninitialized);
            for (int i = 0; i < bytes; ++i)
                block[i] = char(1 + (blocks.size() + i) % 251);
            QCOMPARE(play.Play(reinterpret_cast<const uint8_t *>(block.constData()), bytes), 0);
            blocks += block;
        }
        QCOMPARE(play.StopPlay(), 0);
        QVERIFY(!play.IsActive());
    }
    qputenv("SDL_AUDIODRIVER", "dummy");

    QFile played(file);
    QVERIFY(played.open(QIODevice::ReadOnly));
    const QByteArray data = played.readAll();
    // Silence before and between the blocks is allowed; nothing is lost,
    // doubled or reordered.
    QByteArray sound;
    for (char c : data)
        if (c != 0)
            sound += c;
    QCOMPARE(sound.size(), blocks.size());
    QVERIFY(sound == blocks);
}

void TestSdlOutput::audioPlay_withoutDeviceOrAfterStop()
{
    const uint8_t block[64] = {1};
    CAudioPlay idle;
    QCOMPARE(idle.Play(block, sizeof block), -1);

    CAudioPlay play;
    QCOMPARE(play.InitPlay(44100, AUDIO_S16SYS, 2, 1024), 0);
    // InitPlay leaves the device paused; Play starts it.
    QCOMPARE(play.Play(block, sizeof block), 0);
    QCOMPARE(play.StopPlay(), 0);
    QCOMPARE(play.Play(block, sizeof block), -1);
}

QTEST_GUILESS_MAIN(TestSdlOutput)
#include "tst_mediasdk_sdlout.moc"
