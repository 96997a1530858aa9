/*
 * Tests the camera singleton on virtual cameras described by a string in the environment. The rule
 * tests call the static functions that choose a format, a resolution and a frame rate; the others
 * start the camera, attach previews and plug or unplug cameras through HxCam::Virtual. The
 * singleton and the set of cameras are shared by the whole run and never reset, so the unplug
 * tests build on each other: each begins with the cameras and the selection its predecessor left,
 * and their order must be kept.
 */
#include "hxaudioconfig.h"
#include "hxcamera.h"
#include "hxcameraprovider.h"

#include <QAbstractVideoSurface>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QVideoSurfaceFormat>
#include <QtTest>

// Needed as the type of the offered column in pixelFormatRule_data().
Q_DECLARE_METATYPE(QList<QVideoFrame::PixelFormat>)

namespace {

// Stands in for the surface of a video item and counts what it is given: valid frames as pictures,
// invalid ones as the request to end the picture.
class PreviewSurface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType) const override
    {
        // YUYV, which the camera prefers for cam0, has to be in this list for the previews to
        // accept its frames.
        return {QVideoFrame::Format_YUYV, QVideoFrame::Format_NV12, QVideoFrame::Format_RGB32};
    }
    bool present(const QVideoFrame &frame) override
    {
        if (frame.isValid())
            ++frames;
        else
            ++empty;
        return true;
    }
    int frames = 0;
    int empty = 0;
};

// Keeps the order of the list, so the tests compare the order of the cameras as well as their
// presence.
QStringList ids(const QList<HxCameraDeviceInfo *> &cameras)
{
    QStringList result;
    for (HxCameraDeviceInfo *c : cameras)
        result << c->deviceId();
    return result;
}

// A semicolon ends a camera and bars part its fields: id, name, pixel formats, resolutions, frame
// rates. A rate is one number or a range such as 5-30. The lists are unsorted on purpose here, as
// the tests expect sorted resolutions and rates back.
const char cameras[] = "cam0|Camera A|Format_RGB32,Format_YUYV,Format_NV12|320x240,640x480,640x360,1280x720|"
                       "30,5-30,15,10;"
                       "cam1|Camera B|Format_RGB32,Format_Jpeg|640x480|15-30";

} // namespace

// The camera on scripted virtual cameras plugged and unplugged by the hook.
class TestCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixelFormatRule_data();
    void pixelFormatRule();
    void resolutionRule_data();
    void resolutionRule();
    void frameRateRule_data();
    void frameRateRule();
    void listDefaultAndSelection();
    void startWithDefaultsAndPictureInPicture();
    void previewsShareTheFrames();
    void unplugThePlayingCamera();
    void unplugTheSelectedDefault();
    void unplugTheOnlyCamera();
    void everyVanishedCameraIsHandled();
};

void TestCamera::pixelFormatRule_data()
{
    QTest::addColumn<QList<QVideoFrame::PixelFormat>>("offered");
    QTest::addColumn<QVideoFrame::PixelFormat>("expected");
    // RGB32 comes first but is no YUV format; of the two that are, YUYV is named before NV12 and
    // wins.
    QTest::newRow("the camera's order decides")
        << QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_RGB32, QVideoFrame::Format_YUYV,
                                            QVideoFrame::Format_NV12}
        << QVideoFrame::Format_YUYV;
    QTest::newRow("no YUV format: the first")
        << QList<QVideoFrame::PixelFormat> {QVideoFrame::Format_RGB32, QVideoFrame::Format_Jpeg}
        << QVideoFrame::Format_RGB32;
    // An empty offer gives the invalid format instead of a guess.
    QTest::newRow("nothing") << QList<QVideoFrame::PixelFormat> {} << QVideoFrame::Format_Invalid;
}

void TestCamera::pixelFormatRule()
{
    QFETCH(QList<QVideoFrame::PixelFormat>, offered);
    QFETCH(QVideoFrame::PixelFormat, expected);
    QCOMPARE(HxCamera::preferredPixelFormat(offered), expected);
}

void TestCamera::resolutionRule_data()
{
    QTest::addColumn<QSize>("request");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("exact") << QSize(640, 480) << QSize(640, 480);
    // No exact match, so the height decides: of 240, 360, 480 and 720, the last one not above 600
    // is 480.
    QTest::newRow("last one not taller") << QSize(800, 600) << QSize(640, 480);
    // The width of 960 is not offered, but a height of 360 is, and that entry is taken whatever
    // its width.
    QTest::newRow("first of that height") << QSize(960, 360) << QSize(640, 360);
    QTest::newRow("all taller: the first") << QSize(100, 100) << QSize(320, 240);
    QTest::newRow("larger than all") << QSize(1920, 1080) << QSize(1280, 720);
}

void TestCamera::resolutionRule()
{
    QFETCH(QSize, request);
    QFETCH(QSize, expected);
    // Sorted by height alone, which preferredResolution() relies on when it looks for the last
    // entry not taller than the request.
    const QList<QSize> sorted = HxCamera::sortedByHeight({{640, 480}, {320, 240}, {1280, 720}, {640, 360}});
    QCOMPARE(sorted, (QList<QSize> {{320, 240}, {640, 360}, {640, 480}, {1280, 720}}));
    QCOMPARE(HxCamera::preferredResolution(sorted, request), expected);
    // With nothing to choose from, the result is a default QSize, which is not valid.
    QCOMPARE(HxCamera::preferredResolution({}, request), QSize());
}

void TestCamera::frameRateRule_data()
{
    QTest::addColumn<double>("request");
    QTest::addColumn<double>("expected");
    QTest::newRow("exact") << 15.0 << 15.0;
    // The highest rate not above the request: 15, since 30 is too fast.
    QTest::newRow("between") << 20.0 << 15.0;
    // A rate less than 1 above the request still counts as reached, so 14.5 gives 15 and does not
    // drop to 10.
    QTest::newRow("less than 1 below") << 14.5 << 15.0;
    QTest::newRow("below all") << 2.0 << 5.0;
    QTest::newRow("above all") << 60.0 << 30.0;
}

void TestCamera::frameRateRule()
{
    QFETCH(double, request);
    QFETCH(double, expected);
    // Only the lower end of each range counts, so 5 to 30 adds a 5, and the four ranges give 5,
    // 10, 15 and 30.
    const QList<double> sorted
        = HxCamera::sortedMinimumRates({QCamera::FrameRateRange(30, 30), QCamera::FrameRateRange(5, 30),
                                        QCamera::FrameRateRange(15, 15), QCamera::FrameRateRange(10, 10)});
    QCOMPARE(sorted, (QList<double> {5, 10, 15, 30}));
    QCOMPARE(HxCamera::preferredFrameRate(sorted, request), expected);
    // No rates offered gives 0, not the requested value.
    QCOMPARE(HxCamera::preferredFrameRate({}, request), 0.0);
}

// With nothing selected before, the first camera is both default and selection, and that choice is
// saved. The list property is used through its function pointers, as the QML engine does.
void TestCamera::listDefaultAndSelection()
{
    HxCamera *camera = HxCamera::instance();
    QCOMPARE(ids(camera->cameraList()), (QStringList {"cam0", "cam1"}));
    QCOMPARE(camera->cameraList().at(1)->deviceName(), QString("Camera B"));
    QCOMPARE(camera->defaultCameraId(), QString("cam0"));
    QCOMPARE(camera->selectedCameraId(), QString("cam0"));
    QCOMPARE(HxAudioConfig::instance()->userSelectedCameraName(), QString("cam0"));
    QQmlListProperty<HxCameraDeviceInfo> list = camera->availableCameras();
    QCOMPARE(list.count(&list), 2);
    QCOMPARE(list.at(&list, 1)->deviceId(), QString("cam1"));
    HxCameraDeviceInfo extra;
    // The append is ignored, so QML cannot add cameras; the count stays at 2.
    list.append(&list, &extra);
    QCOMPARE(list.count(&list), 2);

    QSignalSpy selected(camera, &HxCamera::selectedCameraIdChanged);
    camera->setSelectedCameraId("cam1");
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toBool(), false);
    QTRY_COMPARE(
        QSettings(HxAudioConfig::fileName(), QSettings::IniFormat).value("config/cmaraId").toString(),
        QString("cam1"));
    // Puts the selection back, because unplugTheSelectedDefault() and others later in the run
    // expect cam0.
    camera->setSelectedCameraId("cam0");
}

void TestCamera::startWithDefaultsAndPictureInPicture()
{
    HxCamera *camera = HxCamera::instance();
    QSignalSpy running(camera, &HxCamera::isRunningChanged);
    camera->start("cam0");
    QVERIFY(camera->isRunning());
    QCOMPARE(camera->playingCameraId(), QString("cam0"));
    QCOMPARE(camera->status(), QCamera::ActiveStatus);
    QCOMPARE(camera->pixelFormat(), QString("Format_YUYV"));
    // A plain start() asks for no sizes or rates, and cam0 then runs at 640x480 and 15 frames a
    // second, though it offers more of both.
    QCOMPARE(camera->resolution(), QSize(640, 480));
    QCOMPARE(camera->frameRate(), 15.0);
    QCOMPARE(camera->supportedPixelFormats(), (QStringList {"Format_RGB32", "Format_YUYV", "Format_NV12"}));
    QCOMPARE(camera->supportedResolutions().size(), 4);
    QCOMPARE(camera->supportedResolutions().first().toSize(), QSize(320, 240));
    QCOMPARE(camera->supportedFrameRates(), (QList<double> {5, 10, 15, 30}));
    QObject *first = camera->mediaObject();
    QVERIFY(first);
    camera->start("cam0");
    // Starting the camera that already plays with the same settings keeps the media object, so the
    // pictures are not interrupted.
    QCOMPARE(camera->mediaObject(), first);

    // Picture-in-picture: the format it asks for is not offered.
    camera->start("cam0", false, "Format_YUV420P", QSize(1280, 720), 15.0);
    // The missing format falls back to the usual rule and gives YUYV, while the offered size and
    // rate are taken as asked.
    QCOMPARE(camera->pixelFormat(), QString("Format_YUYV"));
    QCOMPARE(camera->resolution(), QSize(1280, 720));
    QCOMPARE(camera->frameRate(), 15.0);
    QVERIFY(camera->isRunning());
    // A plain start() goes back to the default size; the larger one from the call before does not
    // stick.
    camera->start("cam0");
    QCOMPARE(camera->resolution(), QSize(640, 480));
    QCOMPARE(camera->frameRate(), 15.0);
    QVERIFY(camera->isRunning());

    camera->start("no_such_camera");
    camera->stop();
    QVERIFY(!camera->isRunning());
    QCOMPARE(camera->playingCameraId(), QString());
    QCOMPARE(camera->mediaObject(), nullptr);
}

// Registers previews in two steps: setVideoOutputItem() names the item, then setSurface() gives
// that pending item its surface.
void TestCamera::previewsShareTheFrames()
{
    HxCamera *camera = HxCamera::instance();
    QQuickItem one, two;
    PreviewSurface s1, s2, stray;
    camera->setSurface(&stray); // no pending item: ignored
    camera->setVideoOutputItem(&one);
    camera->setSurface(&s1);
    camera->setVideoOutputItem(&two);
    // The refused surface does not use up the pending item, so the next call can still pair it
    // with s2.
    camera->setSurface(&s1); // registered already: ignored
    camera->setSurface(&s2);
    QCOMPARE(camera->previewCount(), 2);
    camera->start("cam0");
    QTRY_VERIFY(s1.frames >= 3 && s2.frames >= 3);
    QCOMPARE(stray.frames, 0);
    QCOMPARE(s1.surfaceFormat().frameSize(), QSize(640, 480));
    QCOMPARE(s1.surfaceFormat().pixelFormat(), QVideoFrame::Format_YUYV);
    // Removing one of two previews leaves the camera running for the other, whose frame count must
    // go on rising.
    camera->clearVideoOutputItem(&one);
    QVERIFY(camera->isRunning());
    int before = s2.frames;
    QTRY_VERIFY(s2.frames > before);
    // A stop ends the remaining previews' pictures; they stay registered.
    camera->stop();
    // One invalid frame for each registered preview, so the last picture does not stay on the
    // screen.
    QCOMPARE(s2.empty, 1);
    QVERIFY(!s2.isActive());
    camera->start("cam0");
    before = s2.frames;
    QTRY_VERIFY(s2.frames > before);
    // The first preview was removed before the stop, so it got no closing frame.
    QCOMPARE(s1.empty, 0);
    // Without previews there is nobody to show frames to, so clearing the last one stops the
    // camera. Both items are local, and this also takes them off the list before they are
    // destroyed.
    camera->clearVideoOutputItem(&two);
    QVERIFY(!camera->isRunning());
    QCOMPARE(camera->previewCount(), 0);
}

void TestCamera::unplugThePlayingCamera()
{
    HxCamera *camera = HxCamera::instance();
    camera->setSelectedCameraId("cam1");
    camera->start("cam1");
    QVERIFY(camera->isRunning());
    QSignalSpy selected(camera, &HxCamera::selectedCameraIdChanged);
    QSignalSpy refresh(camera, &HxCamera::sigRefreshCameraList);
    QVERIFY(HxCam::Virtual::unplug("cam1"));
    // Checked without running the event loop: the loss is handled inside unplug().
    QVERIFY(!camera->isRunning());
    QCOMPARE(camera->playingCameraId(), QString());
    QCOMPARE(ids(camera->cameraList()), QStringList {"cam0"});
    QCOMPARE(camera->selectedCameraId(), QString("cam0"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toBool(), true);
    // The selection changes at once but the refresh is delayed, so it is still 0 here and arrives
    // while the next line polls.
    QCOMPARE(refresh.count(), 0);
    QTRY_COMPARE(refresh.count(), 1);

    QVERIFY(HxCam::Virtual::plug("cam1|Camera B|Format_RGB32|640x480|15"));
    QCOMPARE(ids(camera->cameraList()), (QStringList {"cam0", "cam1"}));
    // The fallback to cam0 was saved as the new choice, so cam1 does not regain the selection by
    // coming back.
    QCOMPARE(camera->selectedCameraId(), QString("cam0"));
}

void TestCamera::unplugTheSelectedDefault()
{
    HxCamera *camera = HxCamera::instance();
    // Left so by unplugThePlayingCamera(), with cam1 plugged in again as the one to move to.
    QCOMPARE(camera->selectedCameraId(), QString("cam0"));
    QSignalSpy selected(camera, &HxCamera::selectedCameraIdChanged);
    QVERIFY(HxCam::Virtual::unplug("cam0"));
    // The system names its new default in the same notification.
    QCOMPARE(camera->defaultCameraId(), QString("cam1"));
    QCOMPARE(camera->selectedCameraId(), QString("cam1"));
    // One change, not two: the selection goes from cam0 straight to cam1 and is never empty in
    // between.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toBool(), true);
}

// Starts with cam1 alone, since the test before removed cam0. Without cameras the selection is
// empty, and a start() with the lost id must not run.
void TestCamera::unplugTheOnlyCamera()
{
    HxCamera *camera = HxCamera::instance();
    QCOMPARE(ids(camera->cameraList()), QStringList {"cam1"});
    QSignalSpy selected(camera, &HxCamera::selectedCameraIdChanged);
    QVERIFY(HxCam::Virtual::unplug("cam1"));
    QCOMPARE(camera->cameraList().size(), 0);
    QCOMPARE(camera->selectedCameraId(), QString());
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toBool(), true);
    camera->start("cam1");
    QVERIFY(!camera->isRunning());

    // With nothing selected, the next camera to appear becomes the selection by itself. This entry
    // gives only an id and a name.
    QVERIFY(HxCam::Virtual::plug("cam5|Camera E"));
    QCOMPARE(camera->selectedCameraId(), QString("cam5"));
}

// A notification names one lost camera, yet the list must drop all that are gone. It begins with
// cam5 from the test before.
void TestCamera::everyVanishedCameraIsHandled()
{
    HxCamera *camera = HxCamera::instance();
    QVERIFY(HxCam::Virtual::plug("cam6|Camera F;cam7|Camera G"));
    QCOMPARE(ids(camera->cameraList()), (QStringList {"cam5", "cam6", "cam7"}));
    {
        // Two cameras go, one notification comes (a hub unplugged).
        QSignalBlocker quiet(HxCam::Provider::instance());
        QVERIFY(HxCam::Virtual::unplug("cam6"));
        QVERIFY(HxCam::Virtual::unplug("cam7"));
    }
    // Only cam7 is named; cam6 has to be found by comparing the list with the cameras still there.
    // The blocker's scope has ended, so the provider can signal again.
    camera->slotCameraLost("cam7", "Camera G");
    QCOMPARE(ids(camera->cameraList()), QStringList {"cam5"});
}

int main(int argc, char **argv)
{
    // Has to be set before the first HxCamera::instance() call, which the tests make once the
    // application object exists.
    qputenv("HX_CAMERA_VIRTUAL", cameras);
    QGuiApplication app(argc, argv);
    TestCamera test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxcamera.moc"
