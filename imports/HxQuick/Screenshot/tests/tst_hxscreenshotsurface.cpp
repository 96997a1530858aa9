// The capture surface under Xvfb: the magnifier's texts and its zoom near
// the edges, the size label's place, and the chosen area resized by its
// zones, flipped past its fixed corner and held against the screen's edge.
#include "hxscreenshottest.h"

#include <QGuiApplication>
#include <QScreen>

using namespace hxtest;

// Every test drives the real pointer through xdotool, so its effects arrive later and are polled
// with the QTRY macros. Two plain colour windows stay up for the whole run as known targets on the
// screen, while the engine and the capture window are made anew for each data row.
class tst_HxScreenshotSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void magnifierTexts();
    void magnifierZoom_data();
    void magnifierZoom();
    void sizeLabelPlace_data();
    void sizeLabelPlace();
    void resizeByZones_data();
    void resizeByZones();
    void moveIsHeldAtTheEdge();

private:
    // A failed check inside this helper returns from the helper only; the calling test goes on,
    // already marked as failed.
    void chooseByDrag(const QPoint &from, const QPoint &to);
    QRectF capturerRect() const;
    std::unique_ptr<ColourWindow> m_yellow, m_magenta;
    // Members are destroyed in reverse order, so the capture window goes before the engine that
    // made it.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void tst_HxScreenshotSurface::initTestCase()
{
    // Yellow covers x 0 to 199 and y 500 to 699, touching the left screen edge; magenta covers x
    // 600 to 639 and y 200 to 229.
    m_yellow = std::make_unique<ColourWindow>(QRect(0, 500, 200, 200), QColor(255, 255, 0));
    m_magenta = std::make_unique<ColourWindow>(QRect(600, 200, 40, 30), QColor(255, 0, 255));
    m_yellow->show();
    m_magenta->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_yellow.get()) && QTest::qWaitForWindowExposed(m_magenta.get()));
}

void tst_HxScreenshotSurface::init()
{
    // Parks the pointer away from both colour windows.
    QVERIFY(moveTo(1000, 100));
    QScreen *screen = QGuiApplication::primaryScreen();
    // An exposed window may not be painted yet, so one pixel inside each is polled. The capture
    // window is made only after that, since the tests look for these colours in its picture.
    QTRY_VERIFY(near(screen->grabWindow(0, 100, 600, 1, 1).toImage().pixelColor(0, 0), Qt::yellow)
                && near(screen->grabWindow(0, 620, 215, 1, 1).toImage().pixelColor(0, 0), Qt::magenta));
    m_engine = std::make_unique<QQmlEngine>();
    m_window = createScreenshot(*m_engine);
    QVERIFY(m_window);
}

void tst_HxScreenshotSurface::cleanup()
{
    // The window was created through the engine and must go first.
    m_window.reset();
    m_engine.reset();
    // Undoes the move made by magnifierZoom; the next init waits for yellow at (100, 600) again.
    m_yellow->setGeometry(0, 500, 200, 200);
}

void tst_HxScreenshotSurface::chooseByDrag(const QPoint &from, const QPoint &to)
{
    QVERIFY(moveTo(from.x(), from.y()));
    QVERIFY(xdotool({"mousedown", "1"}));
    // A stop halfway makes the drag more than one jump: from (300, 300) to (500, 400) it passes
    // (400, 350).
    QVERIFY(moveTo((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    QVERIFY(moveTo(to.x(), to.y()));
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_VERIFY(findItem(m_window.get(), "background")->property("isCapturerVisible").toBool());
    QVERIFY(findItem(m_window.get(), "capturer"));
}

QRectF tst_HxScreenshotSurface::capturerRect() const
{
    QQuickItem *capturer = findItem(m_window.get(), "capturer");
    // Without a capturer the empty rectangle lets a polled comparison fail instead of following a
    // null pointer.
    return capturer ? QRectF(capturer->position(), capturer->size()) : QRectF();
}

// The texts as this display draws them: white on the magnifier's backdrop.
static QImage brightMask(const QImage &image, const QRect &area)
{
    // One bit per pixel leaves only the shape of the letters, so slight differences in shade do
    // not count.
    QImage mask(area.size(), QImage::Format_Mono);
    // A new QImage holds undefined pixels until it is filled.
    mask.fill(0);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            // White gives 255, while pure magenta gives only 127 and stays out of the mask.
            if (qGray(image.pixel(area.x() + x, area.y() + y)) > 160)
                mask.setPixel(x, y, 1);
        }
    }
    return mask;
}

void tst_HxScreenshotSurface::magnifierTexts()
{
    QVERIFY(moveTo(620, 215)); // over the 40 x 30 magenta window
    QQuickItem *amplifier = findItem(m_window.get(), "amplifier");
    // The magnifier sits 12 pixels right of and below the pointer: 620 + 12 and 215 + 12.
    QTRY_COMPARE(amplifier->position(), QPointF(632, 227));
    QImage shot;
    // The comma expression grabs a new frame on each poll. The pixel (625, 220) is inside the
    // magenta window but outside the magnifier, which starts at (632, 227).
    QTRY_VERIFY((shot = m_window->grabWindow(), near(shot.pixelColor(625, 220), Qt::magenta)));

    // The reference is drawn here with the same font request, so it follows whatever font the
    // system puts in its place.
    QImage expected(122, 122, QImage::Format_ARGB32);
    expected.fill(Qt::black);
    QPainter painter(&expected);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(6, 104), QStringLiteral("40 \u00d7 30"));
    painter.drawText(QPoint(6, 117), QStringLiteral("RGB:(255,0,255)"));
    painter.end();
    // Rows 92 to 120 hold both baselines, 104 and 117; the rows above and the last row, 121, are
    // not compared.
    const QRect texts(0, 92, 122, 29);
    // Item coordinates index the grabbed image directly, which needs a device pixel ratio of 1.
    const QImage drawn = shot.copy(QRect(632, 227, 122, 122));
    QCOMPARE(brightMask(drawn, texts), brightMask(expected, texts));
}

void tst_HxScreenshotSurface::magnifierZoom_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("zoomed");
    // Each pair of rows lies one pixel to either side of a limit: the zoom starts at x = 16 and at
    // y = 12.
    QTest::newRow("16 from the left") << QPoint(16, 600) << true;
    QTest::newRow("15 from the left") << QPoint(15, 600) << false;
    QTest::newRow("12 from the top") << QPoint(1000, 12) << true;
    QTest::newRow("11 from the top") << QPoint(1000, 11) << false;
}

// Over the yellow window the view is yellow where it is zoomed, and only the
// magnifier's dark backdrop over the framed window where it is not.
void tst_HxScreenshotSurface::magnifierZoom()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, zoomed);
    if (cursor.y() < 100) {
        // The yellow window must lie under the pointer at the top too. The capture window goes
        // first so that the screen grab below sees the moved window itself.
        m_window.reset();
        m_yellow->setGeometry(900, 0, 200, 200);
        QTRY_VERIFY(
            near(QGuiApplication::primaryScreen()->grabWindow(0, 1000, 100, 1, 1).toImage().pixelColor(0, 0),
                 Qt::yellow));
        m_window = createScreenshot(*m_engine);
        QVERIFY(m_window);
    }
    QVERIFY(moveTo(cursor.x(), cursor.y()));
    QQuickItem *amplifier = findItem(m_window.get(), "amplifier");
    QTRY_COMPARE(amplifier->position(), QPointF(cursor + QPoint(12, 12)));
    // For the pointer at (16, 600) the magnifier is at (28, 612) and the probe at (48, 632), still
    // over the yellow window, so an unzoomed view has yellow behind its backdrop.
    const QPoint probe = amplifier->position().toPoint() + QPoint(20, 20);
    QImage shot;
    // A frame that is still black at the probe is not accepted.
    QTRY_VERIFY((shot = m_window->grabWindow(), shot.pixelColor(probe).red() > 0));
    QCOMPARE(near(shot.pixelColor(probe), Qt::yellow), zoomed);
    if (!zoomed)
        QVERIFY(shot.pixelColor(probe).red() < 120); // the backdrop over the framed window
}

void tst_HxScreenshotSurface::sizeLabelPlace_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPointF>("label");
    // The label is 20 high and leaves a gap of one pixel: 300 - 20 - 1 = 279. For an area starting
    // at y = 10 that would be -11, so the label goes inside, at the area's own corner.
    QTest::newRow("above the area") << QPoint(300, 300) << QPoint(500, 400) << QPointF(300, 279);
    QTest::newRow("inside at the top") << QPoint(300, 10) << QPoint(500, 200) << QPointF(300, 10);
}

void tst_HxScreenshotSurface::sizeLabelPlace()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QPointF, label);
    chooseByDrag(from, to);
    QQuickItem *sizer = findItem(m_window.get(), "sizer");
    QCOMPARE(sizer->position(), label);
    QCOMPARE(sizer->size(), QSizeF(90, 20));
}

void tst_HxScreenshotSurface::resizeByZones_data()
{
    QTest::addColumn<QPoint>("grip");
    QTest::addColumn<QPoint>("drop");
    QTest::addColumn<QRectF>("result");
    // The area is (300, 300) to (500, 400).
    QTest::newRow("left edge") << QPoint(302, 350) << QPoint(250, 360) << QRectF(250, 300, 250, 100);
    QTest::newRow("right edge") << QPoint(498, 350) << QPoint(550, 360) << QRectF(300, 300, 250, 100);
    QTest::newRow("top edge") << QPoint(400, 302) << QPoint(410, 280) << QRectF(300, 280, 200, 120);
    QTest::newRow("bottom edge") << QPoint(400, 398) << QPoint(410, 450) << QRectF(300, 300, 200, 150);
    QTest::newRow("top-left corner") << QPoint(302, 302) << QPoint(280, 290) << QRectF(280, 290, 220, 110);
    QTest::newRow("bottom-right corner")
        << QPoint(498, 398) << QPoint(520, 420) << QRectF(300, 300, 220, 120);
    // The right side, 500, is fixed and becomes the left one once the pointer passes it: 500 to
    // 600 gives a width of 100.
    QTest::newRow("left edge past the right")
        << QPoint(302, 350) << QPoint(600, 360) << QRectF(500, 300, 100, 100);
    QTest::newRow("bottom edge past the top")
        << QPoint(400, 398) << QPoint(410, 250) << QRectF(300, 250, 200, 50);
}

void tst_HxScreenshotSurface::resizeByZones()
{
    QFETCH(QPoint, grip);
    QFETCH(QPoint, drop);
    QFETCH(QRectF, result);
    chooseByDrag({300, 300}, {500, 400});
    QCOMPARE(capturerRect(), QRectF(300, 300, 200, 100));
    // Starts one pixel beside the grip, so that a small motion onto the zone comes before the
    // press.
    QVERIFY(moveTo(grip.x() + (grip.x() < 400 ? 1 : -1), grip.y()));
    QVERIFY(moveTo(grip.x(), grip.y()));
    QVERIFY(xdotool({"mousedown", "1"}));
    QVERIFY(moveTo((grip.x() + drop.x()) / 2, (grip.y() + drop.y()) / 2));
    QVERIFY(moveTo(drop.x(), drop.y()));
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_COMPARE(capturerRect(), result);
    QQuickItem *sizer = findItem(m_window.get(), "sizer");
    // The size label must report the same size as the resized area.
    QCOMPARE(sizer->property("capturedWindowSize").toSize(), result.size().toSize());
}

// Dragged against the right edge while moving right, the area stays at the
// edge; the first move back to the left frees it.
void tst_HxScreenshotSurface::moveIsHeldAtTheEdge()
{
    chooseByDrag({900, 300}, {1100, 400});
    QVERIFY(moveTo(1001, 350));
    // The grip is the middle of the area, so the press touches no edge zone.
    QVERIFY(moveTo(1000, 350));
    QVERIFY(xdotool({"mousedown", "1"}));
    QVERIFY(moveTo(1050, 360));
    QTRY_COMPARE(capturerRect(), QRectF(950, 310, 200, 100));
    // A move of 130 puts the left side at 1080, and 1080 + 200 = 1280 is the screen's right edge.
    QVERIFY(moveTo(1180, 360)); // at the edge
    QTRY_COMPARE(capturerRect(), QRectF(1080, 310, 200, 100));
    // Only x is held; y still follows the pointer, from 310 to 320.
    QVERIFY(moveTo(1250, 370)); // further right: held there
    QTRY_COMPARE(capturerRect(), QRectF(1080, 320, 200, 100));
    QVERIFY(moveTo(1270, 375));
    QTRY_COMPARE(capturerRect(), QRectF(1080, 325, 200, 100));
    // The area moves by the pointer's last step, 1080 - 10 = 1070. Measured from the first grip it
    // would be 1160 and still held.
    QVERIFY(moveTo(1260, 375)); // back to the left: free at once
    QTRY_COMPARE(capturerRect(), QRectF(1070, 325, 200, 100));
    QVERIFY(xdotool({"mouseup", "1"}));
    QCOMPARE(findItem(m_window.get(), "sizer")->property("capturedWindowPosition").toPoint(),
             QPoint(1070, 325));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_HxScreenshotSurface)
#include "tst_hxscreenshotsurface.moc"
