/*
 * Checks the virtual provider through the Provider, Session and Virtual interfaces. main() sets a
 * script with two cameras before the provider exists, and the tests share that one
 * Provider::instance(). A test that plugs a camera or changes the default therefore undoes it,
 * because others count on exactly two cameras. Pictures arrive in a RecordingSurface, which a
 * session fills from its timer while QTRY_VERIFY runs the event loop.
 */
#include "hxcameraprovider.h"

#include <QAbstractVideoSurface>
#include <QSignalSpy>
#include <QVideoSurfaceFormat>
#include <QtTest>

using namespace HxCam;

namespace {

// Keeps the presented frames so that a test can compare them later. start() and isActive() come
// from the base class.
class RecordingSurface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType) const override
    {
        return {QVideoFrame::Format_YUYV, QVideoFrame::Format_NV12, QVideoFrame::Format_RGB32};
    }
    bool present(const QVideoFrame &frame) override
    {
        frames << frame;
        return true;
    }
    QList<QVideoFrame> frames;
};

// Takes the frame by value because map() is not const; the copy refers to the same buffer. The
// bytes are copied out before unmap(), after which the pointer is no longer valid.
QByteArray bytesOf(QVideoFrame frame)
{
    frame.map(QAbstractVideoBuffer::ReadOnly);
    const QByteArray bytes(reinterpret_cast<const char *>(frame.bits()), frame.mappedBytes());
    frame.unmap();
    return bytes;
}

} // namespace

class TestCameraProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy needs the type registered to record the argument of Session::error.
        qRegisterMetaType<QCamera::Error>();
        QVERIFY(Provider::isVirtual());
    }
    void scriptedCameras();
    void badDescriptions_data();
    void badDescriptions();
    void plugAndUnplug();
    void sessionGivesTheMovingPicture();
    void pictureIsTheRampOnEveryRow_data();
    void pictureIsTheRampOnEveryRow();
    void unplugWhileRunning();
};

void TestCameraProvider::scriptedCameras()
{
    Provider *provider = Provider::instance();
    QVERIFY(provider->isWatching());
    const QList<Device> cameras = provider->availableCameras();
    QCOMPARE(cameras.size(), 2);
    QCOMPARE(cameras.at(0).deviceName, QString("cam0"));
    QCOMPARE(cameras.at(0).description, QString("Camera A"));
    QCOMPARE(cameras.at(1).description, QString("Camera B"));
    QCOMPARE(provider->defaultCamera().deviceName, QString("cam0"));

    // With a null parent the session belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Session> a(provider->open("cam0", nullptr));
    QVERIFY(a);
    QCOMPARE(a->supportedViewfinderPixelFormats(),
             (QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_YUYV, QVideoFrame::Format_NV12}));
    QCOMPARE(a->supportedViewfinderResolutions(), (QList<QSize> {{640, 480}, {1280, 720}}));
    const QList<QCamera::FrameRateRange> rates = a->supportedViewfinderFrameRateRanges();
    QCOMPARE(rates.size(), 2);
    QCOMPARE(rates.at(0).minimumFrameRate, 5.0);
    QCOMPARE(rates.at(0).maximumFrameRate, 30.0);
    // A single number stands for a range with equal ends: "15" gives 15 to 15.
    QCOMPARE(rates.at(1).maximumFrameRate, 15.0);
    std::unique_ptr<Session> b(provider->open("cam1", nullptr));
    // cam1 is scripted with a name and a description alone, so these are the parser's defaults.
    QCOMPARE(b->supportedViewfinderPixelFormats(),
             QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_YUYV});
    QCOMPARE(b->supportedViewfinderResolutions(), QList<QSize> {QSize(640, 480)});
    QVERIFY(!provider->open("cam9", nullptr));

    QVERIFY(Virtual::setDefault("cam1"));
    QCOMPARE(provider->defaultCamera().deviceName, QString("cam1"));
    QVERIFY(!Virtual::setDefault("cam9"));
    // An empty name removes the choice and makes the first camera the default again, which leaves
    // the shared provider as it was.
    QVERIFY(Virtual::setDefault(QString()));
    QCOMPARE(provider->defaultCamera().deviceName, QString("cam0"));
}

// Each row breaks one rule and keeps the fields before it valid, so the refusal comes from the
// rule it names. "30-5" fails because its maximum is below its minimum.
void TestCameraProvider::badDescriptions_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("no name") << "|Camera";
    QTest::newRow("unknown format") << "x|X|Format_Nothing";
    QTest::newRow("bad size") << "x|X|Format_YUYV|640";
    QTest::newRow("bad rate") << "x|X|Format_YUYV|640x480|30-5";
    QTest::newRow("too many fields") << "x|X|Format_YUYV|640x480|15|more";
}

void TestCameraProvider::badDescriptions()
{
    QFETCH(QString, description);
    QSignalSpy arrived(Provider::instance(), &Provider::deviceArrived);
    QVERIFY(!Virtual::plug(description));
    // A refused text must leave no trace: no signal, and still the two cameras of main().
    QCOMPARE(arrived.count(), 0);
    QCOMPARE(Provider::instance()->availableCameras().size(), 2);
}

void TestCameraProvider::plugAndUnplug()
{
    Provider *provider = Provider::instance();
    QSignalSpy arrived(provider, &Provider::deviceArrived);
    QSignalSpy removed(provider, &Provider::deviceRemoved);
    QVERIFY(Virtual::plug("cam2|Camera C|Format_RGB32|320x240|10"));
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.at(0).at(0).toString(), QString("cam2"));
    QCOMPARE(arrived.at(0).at(1).toString(), QString("Camera C"));
    // Plugging a known name again succeeds without a second signal or entry, and the shorter text
    // does not replace the first description.
    QVERIFY(Virtual::plug("cam2|Camera C"));
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(provider->availableCameras().size(), 3);
    QVERIFY(Virtual::unplug("cam2"));
    QVERIFY(!Virtual::unplug("cam2"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toString(), QString("Camera C"));
    QCOMPARE(provider->availableCameras().size(), 2);
}

void TestCameraProvider::sessionGivesTheMovingPicture()
{
    std::unique_ptr<Session> session(Provider::instance()->open("cam0", nullptr));
    // Declared after the session and so destroyed before it; the session's QPointer to it is null
    // from then on.
    RecordingSurface surface;
    session->setViewfinder(&surface);
    QSignalSpy status(session.get(), &Session::statusChanged);
    session->load();
    QCOMPARE(session->state(), QCamera::LoadedState);
    QCameraViewfinderSettings settings;
    settings.setResolution(1280, 720);
    settings.setPixelFormat(QVideoFrame::Format_NV12);
    settings.setMinimumFrameRate(30);
    session->setViewfinderSettings(settings);
    session->start();
    QCOMPARE(session->status(), QCamera::ActiveStatus);
    QCOMPARE(surface.surfaceFormat().frameSize(), QSize(1280, 720));
    QTRY_VERIFY(surface.frames.size() >= 3);
    const QVideoFrame first = surface.frames.at(0);
    QCOMPARE(first.size(), QSize(1280, 720));
    QCOMPARE(first.pixelFormat(), QVideoFrame::Format_NV12);
    // NV12 has one luma byte per pixel and half as many chroma bytes: 921600 + 460800 = 1382400.
    QCOMPARE(bytesOf(first).size(), 1280 * 720 * 3 / 2);
    QVERIFY(bytesOf(surface.frames.at(0)) != bytesOf(surface.frames.at(1)));
    QCOMPARE(session->viewfinderSettings().minimumFrameRate(), 30.0);
    session->stop();
    QCOMPARE(session->state(), QCamera::LoadedState);
    const int count = surface.frames.size();
    // At 30 frames a second the interval is 33 ms, so a timer still running would add about three
    // frames in this time.
    QTest::qWait(100);
    QCOMPARE(surface.frames.size(), count);
}

void TestCameraProvider::pictureIsTheRampOnEveryRow_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("YUYV 640x480") << int(QVideoFrame::Format_YUYV) << QSize(640, 480);
    QTest::newRow("NV12 1280x720") << int(QVideoFrame::Format_NV12) << QSize(1280, 720);
}

// What the benchmark's anchor reads from a file stands for the same picture:
// a grey ramp, 8 steps further with each frame, the same on every row.
void TestCameraProvider::pictureIsTheRampOnEveryRow()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    std::unique_ptr<Session> session(Provider::instance()->open("cam0", nullptr));
    RecordingSurface surface;
    session->setViewfinder(&surface);
    QCameraViewfinderSettings settings;
    settings.setResolution(size);
    settings.setPixelFormat(QVideoFrame::PixelFormat(format));
    settings.setMinimumFrameRate(30);
    session->setViewfinderSettings(settings);
    session->start();
    // A new session counts its pictures from 0, so the first two recorded are frames 0 and 1 of
    // the check below.
    QTRY_VERIFY(surface.frames.size() >= 2);
    session->stop();
    const int w = size.width(), h = size.height();
    const bool packed = format == QVideoFrame::Format_YUYV;
    for (int frame = 0; frame < 2; ++frame) {
        const QByteArray bytes = bytesOf(surface.frames.at(frame));
        QCOMPARE(bytes.size(), packed ? w * h * 2 : w * h * 3 / 2);
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int luma = packed ? p[y * w * 2 + 2 * x] : p[y * w + x];
                // In YUYV every second byte is chroma. In NV12 the chroma rows follow the luma
                // plane, w bytes each, and one serves two picture rows: y = 3 reads chroma row 1.
                const int chroma = packed ? p[y * w * 2 + 2 * x + 1] : p[w * h + (y / 2) * w + x];
                if (luma != ((x + frame * 8) & 0xff) || chroma != 128)
                    QFAIL(qPrintable(QStringLiteral("frame %1 at %2,%3: luma %4, chroma %5")
                                         .arg(frame).arg(x).arg(y).arg(luma).arg(chroma)));
            }
        }
    }
}

void TestCameraProvider::unplugWhileRunning()
{
    QVERIFY(Virtual::plug("cam3|Camera D"));
    std::unique_ptr<Session> session(Provider::instance()->open("cam3", nullptr));
    RecordingSurface surface;
    session->setViewfinder(&surface);
    QSignalSpy errors(session.get(), &Session::error);
    session->start();
    // The unplugging has to meet a running session, since the error is reported just for one that
    // was active.
    QTRY_VERIFY(!surface.frames.isEmpty());
    QVERIFY(Virtual::unplug("cam3"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(session->status(), QCamera::UnavailableStatus);
    QVERIFY(session->supportedViewfinderResolutions().isEmpty());
}

int main(int argc, char **argv)
{
    // Has to come before the first Provider::instance(), since the provider reads the variable
    // once, in its constructor.
    qputenv("HX_CAMERA_VIRTUAL",
            "cam0|Camera A|Format_YUYV,Format_NV12|640x480,1280x720|5-30,15;cam1|Camera B");
    QCoreApplication app(argc, argv);
    TestCameraProvider test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxcameraprovider.moc"
