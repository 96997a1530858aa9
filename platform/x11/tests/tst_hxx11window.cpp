// The window rectangle and the screen grab under a private Xvfb (no window
// manager): a window the test opens, at a place the test chose.
#include "hxx11window.h"

#include <QWidget>
#include <QtTest>

// The windows belong to this process's own Qt, which shows and moves them asynchronously. A check
// that depends on the server having caught up is therefore retried with QTRY_VERIFY.
class tst_HxX11Window : public QObject
{
    Q_OBJECT

private slots:
    void rectangleOfAnOpenWindow();
    void childWindowsGiveTheirTopLevel();
    void goneOrUnknownWindows();
    void grabIsAlways32Bit();
};

namespace {

// The solid fill lets a grab be checked by a single pixel. show() returns before the window is on
// screen, so callers wait for exposure first. The caller owns the window, and destroying it is how
// a test makes the id go stale.
std::unique_ptr<QWidget> openWindow(const QRect &geometry, const QColor &colour)
{
    auto window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_NativeWindow);
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setGeometry(geometry);
    window->show();
    return window;
}

} // namespace

void tst_HxX11Window::rectangleOfAnOpenWindow()
{
    auto window = openWindow(QRect(100, 60, 320, 200), Qt::red);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QRect rect;
    // The call fills rect before the right-hand side compares it, so each retry looks at a fresh
    // value.
    QTRY_VERIFY(HxX11Window::windowRect(quint32(window->winId()), &rect) && rect == QRect(100, 60, 320, 200));
    window->move(140, 90);
    QTRY_VERIFY(HxX11Window::windowRect(quint32(window->winId()), &rect)
                && rect.topLeft() == QPoint(140, 90));
}

void tst_HxX11Window::childWindowsGiveTheirTopLevel()
{
    auto window = openWindow(QRect(50, 40, 300, 240), Qt::blue);
    auto *child = new QWidget(window.get());
    // Gives the child an X window of its own, so that there is an id below the top level to start
    // from.
    child->setAttribute(Qt::WA_NativeWindow);
    child->setGeometry(10, 20, 50, 50);
    child->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QRect rect;
    QTRY_VERIFY(HxX11Window::windowRect(quint32(child->winId()), &rect));
    // The parent's rectangle, not the child's own, which would be 60, 60, 50, 50 on the screen.
    QCOMPARE(rect, QRect(50, 40, 300, 240));
}

void tst_HxX11Window::goneOrUnknownWindows()
{
    QRect rect(1, 2, 3, 4);
    QVERIFY(!HxX11Window::windowRect(0, &rect));
    QVERIFY(!HxX11Window::windowRect(0x7ffffff0, &rect));
    auto window = openWindow(QRect(10, 10, 100, 100), Qt::green);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Kept apart because the widget cannot be asked once it is destroyed.
    const quint32 id = quint32(window->winId());
    // Fills rect with the window's real place, the value that the failing calls below must leave
    // unchanged.
    QVERIFY(HxX11Window::windowRect(id, &rect));
    window.reset();
    QTRY_VERIFY(!HxX11Window::windowRect(id, &rect));
    QCOMPARE(rect, QRect(10, 10, 100, 100)); // left alone on failure
}

void tst_HxX11Window::grabIsAlways32Bit()
{
    auto window = openWindow(QRect(200, 100, 160, 120), QColor(255, 0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QImage image;
    // The image is assigned inside the retried condition, so the checks below look at the very
    // grab that showed the colour and not at an earlier one.
    QTRY_VERIFY((image = HxX11Window::grabScreen(QRect(200, 100, 160, 120))).pixelColor(80, 60)
                == QColor(255, 0, 0));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(160, 120));
    // Bytes B, G, R, A, as the desktop path reads them.
    const uchar *pixel = image.constScanLine(60) + 80 * 4;
    // The pixel is the middle of the grab, 80 * 4 = 320 bytes into row 60. Opaque red has 0 for
    // blue and 255 for red and alpha.
    QCOMPARE(int(pixel[0]), 0);
    QCOMPARE(int(pixel[2]), 255);
    QCOMPARE(int(pixel[3]), 255);
    // Past the screen's edge (1280x800): black, same size.
    const QImage edge = HxX11Window::grabScreen(QRect(1200, 700, 160, 160));
    // The area runs to 1360 and 860. The pixel at 150, 150 would be 1350, 850 on the screen,
    // outside it both ways.
    QCOMPARE(edge.size(), QSize(160, 160));
    QCOMPARE(edge.format(), QImage::Format_ARGB32);
    QCOMPARE(edge.pixelColor(150, 150), QColor(Qt::black));
    // An empty rectangle gives a null image, not one of size zero with a format.
    QVERIFY(HxX11Window::grabScreen(QRect()).isNull());
}

QTEST_MAIN(tst_HxX11Window)
#include "tst_hxx11window.moc"
