// At a device pixel ratio other than 1 the buffer is a high-resolution
// pixmap of that ratio, saved under a name Qt Quick reads as "@2x".
#include "hxwhiteboardtest.h"

#include "hxwhiteboardrectanglenode.h"

#include <QGuiApplication>
#include <QPixmap>

#include "hxwhiteboardnode_p.h"

class tst_HxWhiteboardNodeHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void ratioOneAndAHalf();

private:
    hxtest::WhiteboardTempFolder m_temp;
};

void tst_HxWhiteboardNodeHiDpi::ratioOneAndAHalf()
{
    QCOMPARE(qGuiApp->devicePixelRatio(), 1.5);
    HxWhiteboardRectangleNode node;
    node.setStartPoint({10, 10});
    node.setEndPoint({110, 60});
    node.setColor(Qt::red);
    node.setWidth(4);
    QCOMPARE(node.outlineHitBox(), QRectF(0, 0, 120, 70));
    QVERIFY(node.bufferUrl().toLocalFile().endsWith(QLatin1String("@2x.png")));
    const QPixmap &buffer = HxWhiteboardNodePrivate::get(&node)->buffer;
    QCOMPARE(buffer.devicePixelRatio(), 1.5);
    QCOMPARE(buffer.size(), QSize(180, 105));
    const QImage image = hxtest::bufferImage(node);
    QCOMPARE(image.size(), QSize(180, 105));
    // The top edge at y = 10 lands at pixel row 15; the middle stays empty.
    QCOMPARE(image.pixelColor(90, 15).rgba(), QColor(Qt::red).rgba());
    QCOMPARE(image.pixelColor(90, 52).alpha(), 0);
}

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "1.5");
    QGuiApplication app(argc, argv);
    tst_HxWhiteboardNodeHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxwhiteboardnode_hidpi.moc"
