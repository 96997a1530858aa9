// A push session that captures by itself: a (virtual) camera or the X
// desktop and a microphone, scaled to the push size, pushed to a real RTMP
// server and read back with ffprobe; its capture events, pitch and preview.
#include "hxtestffmpeg.h"
#include "hxtestrtmpserver.h"
#include "mediasdk.h"
#include "pushtestkit.h"

#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Runs push sessions that capture by themselves and checks what comes out: the callbacks, the
// stream on the server, the error events, the pitch and the preview. makePush sets up a session
// and makes a Captured its callback target; the tests then start capture and poll the counters
// that the callbacks raise. The PCM callback hands the sound back to the session, so the encoder
// gets its audio through the test. In each test the VirtualDevices and the Captured are declared
// before the handle, so they outlive the session that uses them.
struct PushDeleter
{
    void operator()(void *h) const
    {
        // The stops run from the source of the data towards its end, and the release comes last
        // because every stop still needs the handle. A failed QVERIFY or QCOMPARE returns from the
        // test at once, so the cleanup has to happen here.
        HX_StopCapture(h);
        HX_StopRender(h);
        HX_StopEncode(h);
        HX_StopPush(h);
        HX_ReleasePush(h);
    }
};
using PushHandle = std::unique_ptr<void, PushDeleter>;

// What the session's callbacks see; the PCM goes back into the encoder, as
// the SDK's callers do with capture inside.
struct Captured
{
    HX_HANDLE handle = nullptr;
    // Atomic because the test polls these counters while the callbacks raise them.
    std::atomic<int> frames {0};
    std::atomic<int> badFrames {0};
    std::atomic<int> blocks {0};
    // The picture size that onFrame expects. Plain integers will do, as makePush sets them before
    // capture starts.
    int width = 0, height = 0;
    std::mutex lock;
    std::vector<short> pcm;

    static int onFrame(HX_HANDLE h, const char *, int width, int height, long long, void *user)
    {
        auto *self = static_cast<Captured *>(user);
        // A wrong picture is counted here and not asserted, since a QtTest check belongs in the
        // test function; the test compares badFrames with 0 later.
        if (h != self->handle || width != self->width || height != self->height)
            ++self->badFrames;
        ++self->frames;
        return 0;
    }
    static int onPcm(HX_HANDLE h, const short *pcm, int count, long long ptsMs, void *user)
    {
        auto *self = static_cast<Captured *>(user);
        HX_AddCaptureData_Pcm(h, pcm, count, ptsMs);
        ++self->blocks;
        std::lock_guard<std::mutex> guard(self->lock);
        // Keeps about three seconds of stereo sound: 44100 * 2 * 3 = 264600 shorts. The size is
        // tested before the append, so the last block may go past that. Later blocks are still
        // counted and fed back, just not kept.
        if (self->pcm.size() < 44100 * 2 * 3)
            self->pcm.insert(self->pcm.end(), pcm, pcm + count);
        return 0;
    }
};

// Estimates a tone's pitch from the sign changes of the first channel; a full wave has two. One
// second of a 1000 Hz tone gives 2000 crossings over 44100 samples, so 2000 / 2 * 44100 / 44100 =
// 1000. Fewer than two stereo samples give 0, which also avoids a division by zero.
double toneFrequency(const std::vector<short> &interleaved)
{
    int crossings = 0;
    for (size_t i = 2; i < interleaved.size(); i += 2)
        crossings += (interleaved[i - 2] < 0) != (interleaved[i] < 0);
    return interleaved.size() < 4 ? 0 : crossings / 2.0 * 44100 / (interleaved.size() / 2.0);
}

// The test's own X connection, open for the whole run: an X server resets
// itself (and drops new clients meanwhile) whenever its last client leaves.
Display *display = nullptr;

// Sets the variable for one scope. The destructor removes it, also when a check ends the test
// early, so the next test starts without it; a value from before is not put back.
class VirtualDevices
{
public:
    explicit VirtualDevices(const QByteArray &value) { qputenv("HX_CAPTURE_VIRTUAL", value); }
    ~VirtualDevices() { qunsetenv("HX_CAPTURE_VIRTUAL"); }
};

} // namespace

class TestPushCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void push_data();
    void push();
    void missingDevicesAreReported();
    void cameraThatDiesIsReported();
    void pitchOfTheSessionsCapturer();
    void previewInACallersWindow();

private:
    // Gives an empty handle when the init fails, so callers check it first. The session keeps a
    // pointer to captured, which must therefore live longer than the handle.
    PushHandle makePush(const char *video, const char *audio, Captured &captured, QString *url = nullptr);

    HxTestRtmpServer m_server;
    // Raised for each session so that every stream gets its own name: capture1, capture2 and so
    // on.
    int m_streams = 0;
};

void TestPushCapture::initTestCase()
{
    display = XOpenDisplay(nullptr);
    QVERIFY(display);
    HX_InitSDK();
    pushtest::Events::install();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestPushCapture::cleanupTestCase()
{
    m_server.stop();
    HX_UnInitSDK();
    // Closed after the SDK has shut down, so the X server keeps a client until the end.
    XCloseDisplay(display);
}

void TestPushCapture::init()
{
    // Events are looked up by session handle, and the address of a freed session may come back for
    // a new one; old records would then be counted for the wrong session.
    pushtest::Events::clear();
}

PushHandle TestPushCapture::makePush(const char *video, const char *audio, Captured &captured, QString *url)
{
    PushHandle push(HX_CreatePush());
    // Handle and size are filled in before the callbacks are registered, so the first picture
    // already has something to be compared with. The size must match the one given to
    // HX_SetDeskTopPara below.
    captured.handle = push.get();
    captured.width = 320;
    captured.height = 240;
    HX_SetDeskTopPara(push.get(), 40, 30, 320, 240, 15);
    HX_SetVideoEnPara(push.get(), 400000);
    HX_SetCALLBACK_PUSH(push.get(), &Captured::onFrame, &Captured::onPcm, nullptr, nullptr, &captured);
    const QString streamUrl = m_server.rtmpUrl(QString("capture%1").arg(++m_streams));
    if (url)
        *url = streamUrl;
    if (HX_InitPush(push.get(), video, audio, streamUrl.toUtf8().constData(), true, 5000) != 0)
        return PushHandle();
    return push;
}

void TestPushCapture::push_data()
{
    QTest::addColumn<QByteArray>("video");
    QTest::newRow("camera") << QByteArray("video=Virtual Camera");
    QTest::newRow("desktop") << QByteArray("video=desktop");
}

void TestPushCapture::push()
{
    QFETCH(QByteArray, video);
    VirtualDevices on("1");
    Captured captured;
    QString url;
    PushHandle push = makePush(video.constData(), "audio=Virtual Microphone", captured, &url);
    QVERIFY(push);
    QCOMPARE(HX_StartCapture(push.get()), 0);
    QCOMPARE(HX_StartEncode(push.get()), 0);
    QCOMPARE(HX_StartPush(push.get()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(captured.frames >= 15 && captured.blocks >= 20, 10000);
    // The camera's 640x480 pictures arrive at the push size.
    QCOMPARE(captured.badFrames.load(), 0);

    QString error;
    const QJsonObject probe = HxTestFfmpeg::probe(url, false, 15000, &error);
    QVERIFY2(!probe.isEmpty(), qPrintable(error));
    const QJsonObject picture = HxTestFfmpeg::firstStream(probe, "video");
    QCOMPARE(picture.value("codec_name").toString(), QString("h264"));
    QCOMPARE(picture.value("width").toInt(), 320);
    QCOMPARE(picture.value("height").toInt(), 240);
    const QJsonObject sound = HxTestFfmpeg::firstStream(probe, "audio");
    QCOMPARE(sound.value("codec_name").toString(), QString("aac"));
    QCOMPARE(sound.value("sample_rate").toString(), QString("44100"));
    int rate = -1;
    // The comma expression asks for the rate anew at each poll and then tests it. Its own
    // parentheses keep the macro from taking the comma as an argument separator.
    QTRY_VERIFY_WITH_TIMEOUT((HX_GetSendFrameRate(push.get(), rate), rate >= 10), 5000);
    QCOMPARE(pushtest::Events::count(push.get(), OBJ_TYPE_VIDEOCAPTURE, INFO_TYPE_ERROR, 13), 0);
    QCOMPARE(pushtest::Events::count(push.get(), OBJ_TYPE_AUDIOCAPTURE, INFO_TYPE_ERROR, 14), 0);

    QCOMPARE(HX_StopCapture(push.get()), 0);
    // Read after the stop has returned: a picture delivered during the wait would raise the count
    // and fail the comparison.
    const int frames = captured.frames;
    QTest::qWait(200);
    QCOMPARE(captured.frames.load(), frames);
}

void TestPushCapture::missingDevicesAreReported()
{
    VirtualDevices on("1");
    Captured captured;
    int user = 0;
    PushHandle push = makePush("video=Lost Camera", "audio=Lost Microphone", captured);
    QVERIFY(push);
    // Registering again after the init replaces the user pointer, and the loop below expects the
    // events to carry the new one.
    HX_SetCALLBACK_PUSH(push.get(), &Captured::onFrame, &Captured::onPcm, nullptr, nullptr, &user);
    // The start succeeds although neither device exists; the failures come later as events, 13 for
    // the video and 14 for the audio.
    QCOMPARE(HX_StartCapture(push.get()), 0);
    QVERIFY(pushtest::Events::waitFor(push.get(), OBJ_TYPE_VIDEOCAPTURE, INFO_TYPE_ERROR, 13, 5000));
    QVERIFY(pushtest::Events::waitFor(push.get(), OBJ_TYPE_AUDIOCAPTURE, INFO_TYPE_ERROR, 14, 5000));
    for (const pushtest::Event &event : pushtest::Events::all())
        QCOMPARE(event.user, static_cast<void *>(&user));
    QCOMPARE(HX_StopCapture(push.get()), 0);

    // A device string the capturer cannot hold fails the init; the handle
    // stays usable.
    PushHandle refused(HX_CreatePush());
    const std::string tooLong = "audio=" + std::string(300, 'm');
    QCOMPARE(HX_InitPush(refused.get(), "video=Virtual Camera", tooLong.c_str(),
                         m_server.rtmpUrl("refused").toUtf8().constData(), true, 5000),
             -1);
    // The failed init leaves nothing to start, hence -1, yet the same handle takes a second init
    // with a shorter device string.
    QCOMPARE(HX_StartCapture(refused.get()), -1);
    QCOMPARE(HX_InitPush(refused.get(), "video=Virtual Camera", "audio=Virtual Microphone",
                         m_server.rtmpUrl("refused").toUtf8().constData(), true, 5000),
             0);
}

void TestPushCapture::cameraThatDiesIsReported()
{
    VirtualDevices on("video=Dying Camera|1;audio=Virtual Microphone");
    Captured captured;
    PushHandle push = makePush("video=Dying Camera", "audio=Virtual Microphone", captured);
    QVERIFY(push);
    QCOMPARE(HX_StartCapture(push.get()), 0);
    QVERIFY(pushtest::Events::waitFor(push.get(), OBJ_TYPE_VIDEOCAPTURE, INFO_TYPE_ERROR, 13, 10000));
    // Shows that the camera did deliver pictures before its error, unlike a camera that is missing
    // from the start.
    QVERIFY(captured.frames > 5);
    QCOMPARE(pushtest::Events::count(push.get(), OBJ_TYPE_AUDIOCAPTURE, INFO_TYPE_ERROR, 14), 0);
    // The microphone goes on.
    const int blocks = captured.blocks;
    QTRY_VERIFY(captured.blocks > blocks + 5);
}

void TestPushCapture::pitchOfTheSessionsCapturer()
{
    VirtualDevices on("1");
    Captured captured;
    PushHandle push = makePush("video=Virtual Camera", "audio=Virtual Microphone", captured);
    QVERIFY(push);
    // Set before the capture starts, so the shift applies from the beginning of the recording.
    QCOMPARE(HX_SetAudioPitch_PUSH(push.get(), 1.0f, 0, 12), 0);
    HX_SetAudioPitchEnable_PUSH(push.get(), true);
    QCOMPARE(HX_StartCapture(push.get()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(captured.blocks >= 60, 10000);
    HX_StopCapture(push.get());
    std::lock_guard<std::mutex> guard(captured.lock);
    // Twelve semitones up: the 1000 Hz tone at 2000 Hz, after the first frames.
    const std::vector<short> settled(captured.pcm.begin() + 2048 * 10, captured.pcm.end());
    // The shifted tone must lie between 1900 and 2100 Hz; an unshifted one at 1000 Hz fails
    // clearly.
    QVERIFY2(std::abs(toneFrequency(settled) - 2000) < 100,
             qPrintable(QString::number(toneFrequency(settled))));

    PushHandle outside(HX_CreatePush());
    // The values are taken with 0 even though this session was never initialised; a null handle
    // gives -1.
    QCOMPARE(HX_SetAudioPitch_PUSH(outside.get(), 0, 5, -20), 0);
    QCOMPARE(HX_SetAudioPitch_PUSH(nullptr, 0, 5, -20), -1);
}

void TestPushCapture::previewInACallersWindow()
{
    const Window window
        = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 400, 320, 240, 0, 0, 0);
    XMapWindow(display, window);
    // Xlib buffers its requests. The sync makes sure the window exists at the server before its id
    // goes to the SDK.
    XSync(display, False);

    VirtualDevices on("1");
    Captured captured;
    PushHandle push = makePush("video=Virtual Camera", "audio=Virtual Microphone", captured);
    QVERIFY(push);
    // A start without a window, one with it and a repeat with the same window must all return 0.
    QCOMPARE(HX_StartRender(push.get(), nullptr), 0);
    QCOMPARE(HX_StartRender(push.get(), reinterpret_cast<void *>(window)), 0);
    QCOMPARE(HX_StartRender(push.get(), reinterpret_cast<void *>(window)), 0);
    QCOMPARE(HX_StartCapture(push.get()), 0);
    // The test picture shows in the window: not the black it was made with.
    const auto colourful = [&] {
        XImage *image = XGetImage(display, window, 0, 0, 320, 240, AllPlanes, ZPixmap);
        if (!image)
            return false;
        // Samples every eighth pixel both ways, 40 * 30 = 1200 points, and wants more than 500
        // that are not 0, the background the window was created with.
        int lit = 0;
        for (int y = 0; y < 240; y += 8)
            for (int x = 0; x < 320; x += 8)
                lit += XGetPixel(image, x, y) != 0;
        XDestroyImage(image);
        return lit > 500;
    };
    QTRY_VERIFY_WITH_TIMEOUT(colourful(), 10000);
    QCOMPARE(HX_StopRender(push.get()), 0);
    QCOMPARE(HX_StopCapture(push.get()), 0);
    // The session goes before the window it draws in, so the SDK is not left with the id of a
    // destroyed window.
    push.reset();
    XDestroyWindow(display, window);
    XSync(display, False);
}

QTEST_GUILESS_MAIN(TestPushCapture)
#include "tst_mediasdk_pushcapture.moc"
