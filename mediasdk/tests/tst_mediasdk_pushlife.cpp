// The push session over its life: sessions made and freed again and again,
// a server that dies under a running push, and a feed without PCM.
#include "hxtestrtmpserver.h"
#include "mediasdk.h"
#include "pushtestkit.h"

#include <QtTest>

#include <memory>

using namespace pushtest;

namespace {
// Puts push sessions through a hundred short lives, the loss of their server and a feed that lacks
// sound. startedPush delivers a session that is already encoding and pushing, and a Feeder
// supplies it with pictures and PCM. The tests then judge the session by its recorded events, its
// send rate and its log lines. Each Feeder is declared after the handle it feeds, so it is
// destroyed first, also when a check ends the test early.
struct PushDeleter
{
    void operator()(void *handle) const { HX_ReleasePush(handle); }
};
using PushHandle = std::unique_ptr<void, PushDeleter>;

// Either stream may be the one that meets the broken connection, so both error codes are added up.
// A sum of 1 therefore means one report for the whole session, not one per stream.
int writeErrors(void *object)
{
    return Events::count(object, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, HX_PUSH_SEND_VIDEO_DATA_ERROR)
        + Events::count(object, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, HX_PUSH_SEND_AUDIO_DATA_ERROR);
}
} // namespace

class TestMediaSdkPushLife : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void repeatedSessions();
    void serverDiesUnderThePush();
    void picturesWithoutPcm();

private:
    // Returns an empty handle if any step fails. The user pointer is what the session's events are
    // expected to carry.
    PushHandle startedPush(const QString &stream, void *user);

    HxTestRtmpServer m_server;
};

void TestMediaSdkPushLife::initTestCase()
{
    HX_InitSDK();
    Events::install();
    LogLines::install();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestMediaSdkPushLife::cleanupTestCase()
{
    m_server.stop();
    HX_UnInitSDK();
}

PushHandle TestMediaSdkPushLife::startedPush(const QString &stream, void *user)
{
    PushHandle push(HX_CreatePush());
    HX_SetVideoCapPara(push.get(), 320, 240, 25);
    HX_SetCALLBACK_PUSH(push.get(), nullptr, nullptr, nullptr, nullptr, user);
    // The steps depend on each other and stop at the first failure; the local handle then releases
    // the half-started session on return.
    if (HX_InitPush(push.get(), nullptr, nullptr, m_server.rtmpUrl(stream).toUtf8().constData(), false, 2000)
            != 0
        || HX_StartEncode(push.get()) != 0 || HX_StartPush(push.get()) != 0)
        return nullptr;
    return push;
}

void TestMediaSdkPushLife::repeatedSessions()
{
    // Under LeakSanitizer a leak of any round fails the run.
    std::vector<char> frame;
    Feeder::makePicture(frame, 160, 120, 1);
    short pcm[2048] = {};
    // Each round makes a session of its own under its own stream name, and the handle frees it at
    // the end of the loop body.
    for (int round = 0; round < 100; ++round) {
        PushHandle push(HX_CreatePush());
        HX_SetVideoCapPara(push.get(), 160, 120, 15);
        const QByteArray url = m_server.rtmpUrl(QStringLiteral("round%1").arg(round)).toUtf8();
        QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, url.constData(), false, 2000), 0);
        QCOMPARE(HX_StartEncode(push.get()), 0);
        QCOMPARE(HX_StartPush(push.get()), 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(HX_AddCaptureData_Yuv(push.get(), frame.data(), 160, 120, 0), 0);
            QCOMPARE(HX_AddCaptureData_Pcm(push.get(), pcm, 2048, 0), 0);
        }
        // The encoders stop while the push still runs, so what they hand out at the stop still has
        // somewhere to go.
        QCOMPARE(HX_StopEncode(push.get()), 0);
        QCOMPARE(HX_StopPush(push.get()), 0);
    }
}

void TestMediaSdkPushLife::serverDiesUnderThePush()
{
    int marker = 0;
    PushHandle push = startedPush(QStringLiteral("dies"), &marker);
    QVERIFY(push);
    Feeder feeder(push.get(), FeedOptions());
    feeder.start();
    int rate = -1;
    // The server may only die once data is flowing, or the test would see a failed start and not a
    // broken push.
    QTRY_VERIFY_WITH_TIMEOUT((HX_GetSendFrameRate(push.get(), rate), rate > 15), 8000);

    // Cleared before the kill, so the errors counted below all come after this point.
    Events::clear();
    m_server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(writeErrors(push.get()) > 0, 10000);
    // The push thread has ended: nothing is written any more, and the error
    // is told once, though pictures and PCM keep coming.
    QTRY_VERIFY_WITH_TIMEOUT((HX_GetSendFrameRate(push.get(), rate), rate == 0), 5000);
    // The feeder is still running here, which gives a second error time to show up before the
    // count is compared with 1.
    QTest::qWait(2500);
    QCOMPARE(writeErrors(push.get()), 1);
    for (const Event &event : Events::all())
        if (event.object == push.get())
            QCOMPARE(event.user, static_cast<void *>(&marker));
    QVERIFY(LogLines::contains(QStringLiteral("CStreamPusher::PushStreamProcess HX_PUSH_SEND_")));

    feeder.stop();
    QCOMPARE(HX_StopEncode(push.get()), 0);
    QCOMPARE(HX_StopPush(push.get()), 0);
    // The server is shared by the tests of this class, and the next one needs it alive again.
    QVERIFY(m_server.restart());
}

void TestMediaSdkPushLife::picturesWithoutPcm()
{
    int marker = 0;
    PushHandle push = startedPush(QStringLiteral("nopcm"), &marker);
    QVERIFY(push);
    FeedOptions options;
    options.audio = false;
    Feeder feeder(push.get(), options);
    // Cleared before the first picture is fed, so the error counts below belong to this feed.
    Events::clear();
    feeder.start();

    // Packets go out interleaved by time stamp: without audio none can go.
    QVERIFY(
        Events::waitFor(push.get(), OBJ_TYPE_PUSH, INFO_TYPE_ERROR, HX_PUSH_SEND_NO_AUDIO_DATA_ERROR, 13000));
    // Both start at -1, so the zeros compared below must have come from the calls.
    int rate = -1;
    long long bytes = -1;
    HX_GetSendFrameRate(push.get(), rate);
    HX_GetSendTotalBytes(push.get(), bytes);
    QCOMPARE(rate, 0);
    QCOMPARE(bytes, 0ll);
    QCOMPARE(Events::count(push.get(), OBJ_TYPE_PUSH, INFO_TYPE_ERROR, HX_PUSH_SEND_NO_AUDIO_DATA_ERROR), 1);
    QCOMPARE(Events::count(push.get(), OBJ_TYPE_PUSH, INFO_TYPE_ERROR, HX_PUSH_SEND_NO_VIDEO_DATA_ERROR), 0);
    for (const Event &event : Events::all())
        if (event.object == push.get())
            QCOMPARE(event.user, static_cast<void *>(&marker));
    QVERIFY(LogLines::contains(QStringLiteral("HX_PUSH_SEND_NO_AUDIO_DATA_ERROR, LastError = ")));
    feeder.stop();
    HX_StopEncode(push.get());
    HX_StopPush(push.get());
}

QTEST_GUILESS_MAIN(TestMediaSdkPushLife)
#include "tst_mediasdk_pushlife.moc"
