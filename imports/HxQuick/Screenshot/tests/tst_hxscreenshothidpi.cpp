// The chosen area on a screen of device pixel ratio 2 (offscreen): the
// frozen picture is in device pixels, the area in logical ones, so the
// screen's edge that holds a moved area is the picture's size halved.
#include "hxcapturer.h"
#include "hxscreenshotglobal.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtTest>

class tst_HxScreenshotHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void movedAreaIsHeldAtTheLogicalEdge();
    void savedPictureIsInDevicePixels();
};

namespace {

struct Fixture
{
    Fixture()
    {
        window.setGeometry(0, 0, 200, 100);
        auto picture = HxPicture::create(400, 200); // 200 x 100 logical
        picture->fill(Qt::green);
        capturer = new HxCapturer(window.contentItem());
        capturer->setOriginPainting(QVariant::fromValue(picture));
        capturer->setStartPoint({100, 50});
        capturer->setEndPoint({160, 90});
        window.show();
    }
    QRectF geometry() const { return QRectF(capturer->position(), capturer->size()); }
    QQuickWindow window;
    HxCapturer *capturer = nullptr;
};

} // namespace

void tst_HxScreenshotHiDpi::movedAreaIsHeldAtTheLogicalEdge()
{
    QCOMPARE(HxScreenshotGlobal::devicePixelRatio(), 2);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QCOMPARE(f.geometry(), QRectF(100, 50, 60, 40));
    QTest::mouseMove(&f.window, QPoint(130, 70)); // inside: the move zone
    QTest::mousePress(&f.window, Qt::LeftButton, {}, QPoint(130, 70));
    QTest::mouseMove(&f.window, QPoint(150, 70));
    QCOMPARE(f.geometry(), QRectF(120, 50, 60, 40));
    QTest::mouseMove(&f.window, QPoint(170, 70)); // right edge reached
    QCOMPARE(f.geometry(), QRectF(140, 50, 60, 40));
    QTest::mouseMove(&f.window, QPoint(190, 72)); // pushing on: held
    QCOMPARE(f.geometry(), QRectF(140, 52, 60, 40));
    QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(190, 72));
}

void tst_HxScreenshotHiDpi::savedPictureIsInDevicePixels()
{
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("area.png"));
    f.capturer->slotSaveToLocal(path);
    QCOMPARE(QImage(path).size(), QSize(120, 80));
}

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    tst_HxScreenshotHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxscreenshothidpi.moc"
