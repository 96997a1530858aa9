/*
 * Checks that the camera singleton, with no camera present, reports empty values and that two
 * forms of start and a stop leave its running state unsignalled.
 */
#include "hxcamera.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

// No camera at all: an empty list, no selection, starts that do nothing.
class TestNoCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingToDo()
    {
        HxCamera *camera = HxCamera::instance();
        QCOMPARE(camera->cameraList().size(), 0);
        QCOMPARE(camera->selectedCameraId(), QString());
        QCOMPARE(camera->defaultCameraId(), QString());
        QSignalSpy running(camera, &HxCamera::isRunningChanged);
        camera->start("cam0");
        camera->start("cam0", false, "Format_NV12", QSize(1280, 720), 30);
        camera->stop();
        QCOMPARE(running.count(), 0);
        QCOMPARE(camera->mediaObject(), nullptr);
        QCOMPARE(camera->supportedPixelFormats(), QStringList());
    }
};

int main(int argc, char **argv)
{
    // Set ahead of the application object and of the first request for the singleton in the test
    // slot, so the variable is in place by then.
    qputenv("HX_CAMERA_VIRTUAL", "");
    QGuiApplication app(argc, argv);
    TestNoCamera test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxcamera_none.moc"
