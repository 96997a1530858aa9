/*
 * Compares the provider that works without virtual cameras with Qt's own camera list, in one test
 * that needs no camera attached.
 */
#include "hxcameraprovider.h"

#include <QCameraInfo>
#include <QtTest>

// The real provider lists what Qt Multimedia sees and opens only those.
class TestV4l2Provider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsWhatQtSees()
    {
        // Cleared before the first instance(), so that an inherited value cannot select virtual
        // cameras.
        qunsetenv("HX_CAMERA_VIRTUAL");
        HxCam::Provider *provider = HxCam::Provider::instance();
        QVERIFY(!HxCam::Provider::isVirtual());
        QCOMPARE(provider->availableCameras().size(), QCameraInfo::availableCameras().size());
        QCOMPARE(provider->defaultCamera().deviceName, QCameraInfo::defaultCamera().deviceName());
        QVERIFY(!provider->open("/dev/no-such-camera", nullptr));
        QVERIFY(!HxCam::Virtual::plug("cam0|Camera"));
    }
};

QTEST_GUILESS_MAIN(TestV4l2Provider)
#include "tst_hxcameraprovider_v4l2.moc"
