// The frameless window helper: its hit test as a table, the caption with its
// excluded children, and, under an Xvfb without a window manager, the moves,
// resizes and maximising the helper then carries out itself.
#include "framelesshelper.h"
#include "framelesshelper_p.h"
#include "nativewindowhelper.h"
#include "xdesktop.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace xdesktop;

// QFETCH and addColumn pass values through QVariant, which needs the type registered; without
// these two declarations the `hit` and `margins` columns below would not compile.
Q_DECLARE_METATYPE(FramelessHit)
Q_DECLARE_METATYPE(QMargins)

namespace {

// The maximum Qt gives a widget that sets none. It differs from every minimum used here on both
// axes, so a window with it counts as resizable in width and height.
const QSize Unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

// Builds and shows a window with the numbers the rows below count on: borders of 9, an overhang of
// 3 and a least size of 100 by 80. The caller owns the window; `helperOut`, if given, receives a
// plain pointer to the helper. A caption height of 48 makes rows 0 to 47 caption.
std::unique_ptr<QWidget> framelessWindow(const QRect &geometry, int captionHeight,
                                         FramelessHelper **helperOut = nullptr)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setMinimumSize(100, 80);
    auto *helper = new FramelessHelper(window.get());
    helper->setResizeMargins(9, 9, 9, 9);
    helper->setMaximizeOverhang(3, 3, 3, 3);
    helper->setCaptionHeight(captionHeight);
    window->setGeometry(geometry);
    window->show();
    if (helperOut)
        *helperOut = helper;
    return window;
}

} // namespace

// QtTest runs the private slots in the order declared and feeds each row of a `_data` slot to the
// slot of the same name without the suffix. The class has no fields, so no window or setting
// carries over from one test to the next.
class tst_DesktopShareFrameless : public QObject
{
    Q_OBJECT

private slots:
    void hitTest_data();
    void hitTest();
    void hitTestPassesWindowCoordinates();
    void captionAndItsExclusions();
    void maximizedGeometryOfTheScreenUnderTheCursor();
    void dragsMoveAndResizeWithoutWindowManager_data();
    void dragsMoveAndResizeWithoutWindowManager();
    void fixedSizeWindowIgnoresBordersAndDoubleClicks();
    void doubleClickOnTheCaptionMaximizes();
};

// Each row places one point against the same window and changes one condition. With margins of 9
// the left border is x 100 to 108 and the right one 391 to 399, so the pairs of rows on these
// sides hold the last pixel that hits and the first that misses.
void tst_DesktopShareFrameless::hitTest_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<bool>("caption");
    QTest::addColumn<FramelessHit>("hit");
    // The window: (100, 100) to (399, 299).
    const QMargins nine(9, 9, 9, 9);
    const QSize small(18, 18);
    QTest::newRow("inside, no caption")
        << QPoint(250, 200) << 1.0 << nine << small << Unlimited << false << FramelessHit::Client;
    QTest::newRow("inside, caption") << QPoint(250, 200) << 1.0 << nine << small << Unlimited << true
                                     << FramelessHit::Caption;
    QTest::newRow("left edge, last pixel")
        << QPoint(108, 200) << 1.0 << nine << small << Unlimited << false << FramelessHit::Left;
    QTest::newRow("left edge, beyond")
        << QPoint(109, 200) << 1.0 << nine << small << Unlimited << false << FramelessHit::Client;
    QTest::newRow("right edge") << QPoint(391, 200) << 1.0 << nine << small << Unlimited << false
                                << FramelessHit::Right;
    QTest::newRow("right edge, beyond")
        << QPoint(390, 200) << 1.0 << nine << small << Unlimited << false << FramelessHit::Client;
    // The tester answers caption here, yet the border wins; otherwise a caption that reaches the
    // top of the window would leave no place to resize from there.
    QTest::newRow("top edge") << QPoint(250, 100) << 1.0 << nine << small << Unlimited << true
                              << FramelessHit::Top;
    QTest::newRow("bottom edge") << QPoint(250, 299) << 1.0 << nine << small << Unlimited << false
                                 << FramelessHit::Bottom;
    QTest::newRow("top left") << QPoint(105, 105) << 1.0 << nine << small << Unlimited << false
                              << FramelessHit::TopLeft;
    QTest::newRow("top right") << QPoint(395, 105) << 1.0 << nine << small << Unlimited << false
                               << FramelessHit::TopRight;
    QTest::newRow("bottom left") << QPoint(105, 295) << 1.0 << nine << small << Unlimited << false
                                 << FramelessHit::BottomLeft;
    QTest::newRow("bottom right") << QPoint(395, 295) << 1.0 << nine << small << Unlimited << false
                                  << FramelessHit::BottomRight;
    // Equal minimum and maximum switch off the borders of that axis. The point still lies in the
    // border zone, and the answer is Client although the tester says caption, so a fixed window is
    // not moved by its rim.
    QTest::newRow("fixed size, border") << QPoint(105, 200) << 1.0 << nine << QSize(300, 200)
                                        << QSize(300, 200) << true << FramelessHit::Client;
    QTest::newRow("fixed size, corner") << QPoint(105, 105) << 1.0 << nine << QSize(300, 200)
                                        << QSize(300, 200) << true << FramelessHit::Client;
    // Only the width is fixed, as 300 is both minimum and maximum; the height may run from 18 to
    // 900. The left border goes dead while the top one in the next row still answers.
    QTest::newRow("fixed width, left") << QPoint(105, 200) << 1.0 << nine << QSize(300, 18) << QSize(300, 900)
                                       << false << FramelessHit::Client;
    QTest::newRow("fixed width, top")
        << QPoint(250, 105) << 1.0 << nine << QSize(300, 18) << QSize(300, 900) << false << FramelessHit::Top;
    // The corner does not fall back to Top, even though the height could change.
    QTest::newRow("fixed width, corner: only when both resize")
        << QPoint(105, 105) << 1.0 << nine << QSize(300, 18) << QSize(300, 900) << false
        << FramelessHit::Client;
    // The border is 4 thick here: x 103 is offset 3 and hits, x 104 is offset 4 and misses.
    QTest::newRow("margins of 0 take the frame size")
        << QPoint(103, 200) << 1.0 << QMargins() << small << Unlimited << false << FramelessHit::Left;
    QTest::newRow("margins of 0, beyond the frame size")
        << QPoint(104, 200) << 1.0 << QMargins() << small << Unlimited << false << FramelessHit::Client;
    // A margin of -5 is treated like 0, so the bottom border is 4 thick and covers y 296 to 299;
    // 297 lies in it.
    QTest::newRow("negative margin") << QPoint(250, 297) << 1.0 << QMargins(0, 0, 0, -5) << small << Unlimited
                                     << false << FramelessHit::Bottom;
    // 217 / 2 is 108.5, cut to 108, the last pixel of the left border. Rounding up would give 109
    // and the answer Client. The next row divides to exactly 109.
    QTest::newRow("ratio 2, truncated onto the edge")
        << QPoint(217, 400) << 2.0 << nine << small << Unlimited << false << FramelessHit::Left;
    QTest::newRow("ratio 2, beyond") << QPoint(218, 400) << 2.0 << nine << small << Unlimited << false
                                     << FramelessHit::Client;
}

void tst_DesktopShareFrameless::hitTest()
{
    QFETCH(QPoint, pos);
    QFETCH(qreal, ratio);
    QFETCH(QMargins, margins);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(bool, caption);
    QFETCH(FramelessHit, hit);
    // The rectangle covers x 100 to 399 and y 100 to 299; the columns of the table are counted
    // from it.
    FramelessHitQuery query {pos, ratio, QRect(100, 100, 300, 200), margins, minimum, maximum};
    QCOMPARE(framelessHitTest(query, [caption](const QPoint &) { return caption; }), hit);
}

// The window starts at (100, 100), so the screen point (150, 120) must reach the callback as (50,
// 20). The point lies clear of the borders, since the callback is what decides for the inside.
void tst_DesktopShareFrameless::hitTestPassesWindowCoordinates()
{
    FramelessHitQuery query {QPoint(150, 120),     1.0,           QRect(100, 100, 300, 200),
                             QMargins(9, 9, 9, 9), QSize(18, 18), Unlimited};
    QPoint seen;
    framelessHitTest(query, [&seen](const QPoint &pos) {
        seen = pos;
        return false;
    });
    QCOMPARE(seen, QPoint(50, 20));
    QCOMPARE(framelessHitTest(query, nullptr), FramelessHit::Caption); // no tester: all caption
}

// Works on the private class directly, with a window that is not shown, so the points are plain
// window coordinates and no pointer is involved.
void tst_DesktopShareFrameless::captionAndItsExclusions()
{
    QWidget window;
    window.resize(300, 200);
    auto *title = new QLabel(QStringLiteral("title"), &window);
    title->setGeometry(0, 0, 100, 48);
    auto *close = new QPushButton(&window);
    close->setGeometry(252, 0, 48, 48);
    auto *inner = new QLabel(close);
    // Relative to the button, so the label covers x 262 to 281 and y 10 to 29 of the window, and
    // the point (265, 15) lands on it. Only the button is in the exclusion set; the label has to
    // be refused through its parent.
    inner->setGeometry(10, 10, 20, 20);
    FramelessHelperPrivate d;
    d.window = &window;
    d.captionExclusions.insert(close);

    QVERIFY(!d.isCaption(QPoint(150, 20))); // caption height 0: never
    d.captionHeight = 48;
    QVERIFY(d.isCaption(QPoint(150, 20))); // nothing under the point
    QVERIFY(d.isCaption(QPoint(50, 20))); // a child that is not excluded
    QVERIFY(!d.isCaption(QPoint(255, 5))); // the excluded button
    QVERIFY(!d.isCaption(QPoint(265, 15))); // and its own child
    // The boundary of a caption 48 high: row 47 is the last inside, row 48 the first outside.
    QVERIFY(d.isCaption(QPoint(150, 47)));
    QVERIFY(!d.isCaption(QPoint(150, 48)));
    d.captionHeight = -1; // no limit downwards
    QVERIFY(d.isCaption(QPoint(150, 150)));
    d.window = nullptr;
    QVERIFY(!d.isCaption(QPoint(150, 20)));
}

// The overhang has four different values so that swapped sides would show. The first call passes
// no own screen, which proves that the result came from the list.
void tst_DesktopShareFrameless::maximizedGeometryOfTheScreenUnderTheCursor()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    QScreen *chosen = nullptr;
    QCOMPARE(framelessMaximizedGeometry(QPoint(10, 10), QGuiApplication::screens(), nullptr,
                                        QMargins(9, 8, 7, 6), &chosen),
             available.adjusted(-9, -8, 7, 6));
    QCOMPARE(chosen, screen);
    // The cursor off every screen: the window's own screen.
    QCOMPARE(framelessMaximizedGeometry(QPoint(-500, -500), QGuiApplication::screens(), screen, QMargins(),
                                        &chosen),
             available);
    // With neither a screen under the cursor nor an own one there is nothing to fill, and the
    // result is a null rectangle. This call also leaves out `chosen`, which is optional.
    QCOMPARE(framelessMaximizedGeometry(QPoint(-500, -500), QGuiApplication::screens(), nullptr, QMargins()),
             QRect());
}

// Every result follows from the distance dragged, not from where the pointer ends up inside the
// window. The caption row moves by (100, 100), so (200, 150) becomes (300, 250) with the size
// kept.
void tst_DesktopShareFrameless::dragsMoveAndResizeWithoutWindowManager_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("result");
    // The window: (200, 150) to (499, 349), caption 48, margins 9, at least 100 by 80.
    QTest::newRow("caption moves") << QPoint(350, 170) << QPoint(450, 270) << QRect(300, 250, 300, 200);
    QTest::newRow("below the caption nothing")
        << QPoint(350, 250) << QPoint(450, 350) << QRect(200, 150, 300, 200);
    // Only the axis of the border counts: 50 to the right widens 300 to 350, and the 10 downwards
    // are dropped.
    QTest::newRow("right edge") << QPoint(496, 250) << QPoint(546, 260) << QRect(200, 150, 350, 200);
    QTest::newRow("left edge keeps the right")
        << QPoint(203, 250) << QPoint(153, 240) << QRect(150, 150, 350, 200);
    // Both axes grow by 40, from 300 by 200 to 340 by 240, while the top left corner stays.
    QTest::newRow("bottom right corner") << QPoint(496, 346) << QPoint(536, 386) << QRect(200, 150, 340, 240);
    // A drag of 400 on both axes would turn the window inside out. The size stops at 100 by 80 and
    // the far corner stays put, so the origin ends at 500 - 100 = 400 and 350 - 80 = 270.
    QTest::newRow("top left, down to the minimum")
        << QPoint(203, 153) << QPoint(603, 553) << QRect(400, 270, 100, 80);
}

void tst_DesktopShareFrameless::dragsMoveAndResizeWithoutWindowManager()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, result);
    auto window = framelessWindow(QRect(200, 150, 300, 200), 48);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The X server applies changes in its own time, so its geometry is polled; dragging earlier
    // could miss the window.
    QTRY_COMPARE(geometryOf(window->winId()), QRect(200, 150, 300, 200));
    QVERIFY(moveTo(from + QPoint(1, 0)) && drag(from, to));
    QTRY_COMPARE(geometryOf(window->winId()), result);
    // Qt's own idea of the geometry has to agree with the server's, or later hit tests would use a
    // stale frame.
    QCOMPARE(window->geometry(), result);
}

// Tries the right border and then a double click on the caption; neither may change a window whose
// minimum equals its maximum.
void tst_DesktopShareFrameless::fixedSizeWindowIgnoresBordersAndDoubleClicks()
{
    auto window = framelessWindow(QRect(200, 150, 300, 200), 48);
    window->setFixedSize(300, 200);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(moveTo(QPoint(497, 251)) && drag(QPoint(496, 250), QPoint(546, 260)));
    // Two single clicks on one spot, the second sent at once, make the double click.
    QVERIFY(clickAt(QPoint(350, 170)) && xdotool({"click", "1"}));
    // No event marks that nothing happened, so a fixed wait gives a late resize the time to show
    // up.
    QTest::qWait(300);
    QCOMPARE(geometryOf(window->winId()), QRect(200, 150, 300, 200));
    QVERIFY(!window->isMaximized());
}

void tst_DesktopShareFrameless::doubleClickOnTheCaptionMaximizes()
{
    auto window = framelessWindow(QRect(200, 150, 300, 200), 48);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The work area grown by the overhang of 3 that framelessWindow sets, on each side.
    const QRect maximized = QGuiApplication::primaryScreen()->availableGeometry().adjusted(-3, -3, 3, 3);
    // The two clicks come 80 ms apart, well within the interval in which Qt takes them for a
    // double click.
    QVERIFY(moveTo(QPoint(351, 171)) && xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    QTRY_COMPARE(geometryOf(window->winId()), maximized);
    QVERIFY(window->isMaximized());
    // The geometry from before the maximising must come back, not just the state.
    window->showNormal();
    QTRY_COMPARE(geometryOf(window->winId()), QRect(200, 150, 300, 200));
    // Maximising from code has to reach the same rectangle as the double click does, since no
    // window manager is there to size the window.
    window->showMaximized();
    QTRY_COMPARE(geometryOf(window->winId()), maximized);
}

QTEST_MAIN(tst_DesktopShareFrameless)
#include "tst_desktopshare_frameless.moc"
