// The toolbar and the countdown on their own: the sharing clock, the network
// display, the buttons of each stage, the drag that carries the area, and the
// Chinese catalogue of the share windows.
#include "hxclockdialog.h"
#include "hxtoolbar.h"
#include "xdesktop.h"

#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

using namespace xdesktop;

namespace {

// The label holds rich text, so comparisons are against the exact markup, spaces and colour
// included, and not against what is seen on the screen.
QString sharingText(const QString &clock)
{
    return QStringLiteral("sharing&nbsp;&nbsp;&nbsp;<span style=\" color:#ff895f;\">%1</span>").arg(clock);
}

// Both are the untranslated source texts, which the bar shows while no translator is installed.
// This one also picks the row of chineseCatalogue() that goes on to build a bar.
const QString confirmText = QStringLiteral("please confirm the area,then you can start");
const QString networkText = QStringLiteral("network is disconnected,reconnecting now");

// A toolbar together with the frameless window it is made on. The bar needs no screen for its
// texts and button states, so many tests never show it.
struct Bar
{
    Bar()
        : area(new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint))
        , bar(new HxToolBar(area.get()))
    {
    }
    // Finds a child by its object name. The result is null for an unknown name and the callers use
    // it unchecked, so renaming a widget in the bar crashes the tests rather than failing them.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return bar->findChild<T *>(QLatin1String(name));
    }
    QString text() const { return child<QLabel>("textLabel")->text(); }
    // Shown within the bar, whether the bar itself is on the screen or not.
    bool shows(const char *name) const { return !child(name)->isHidden(); }

    // Declared before the bar because members are initialised in this order and the bar's
    // constructor takes area.get().
    std::unique_ptr<QWidget> area;
    HxToolBar *bar;
};

} // namespace

// The tests share no fixture: each makes the bar or dialog it needs, so they can run alone. The
// two drag tests move the real pointer and compare root coordinates, so they need an X display at
// least 1280 by 800 with xdotool and xwininfo.
class tst_DesktopShareToolBar : public QObject
{
    Q_OBJECT

private slots:
    void elapsedTimeDisplay();
    void networkLossFreezesTheSharingTime();
    void networkLossBeforeStart();
    void sharingBegunWhileTheNetworkIsDown();
    void stagesOfTheButtons();
    void countdown();
    void dragClampsAtTheRightEdge();
    void noDragWhenFixedAtTheTop();
    void chineseCatalogue_data();
    void chineseCatalogue();
};

void tst_DesktopShareToolBar::elapsedTimeDisplay()
{
    Bar b;
    // Calling the slot directly stands for one tick of the clock, so an hour passes without
    // waiting. The first tick shows zero.
    b.bar->slotTimeout();
    QCOMPARE(b.text(), sharingText("00:00:00"));
    // 3725 further ticks are 3600 + 2 * 60 + 5 seconds, which carries through all three fields.
    for (int second = 1; second <= 3725; ++second)
        b.bar->slotTimeout();
    QCOMPARE(b.text(), sharingText("01:02:05"));
}

void tst_DesktopShareToolBar::networkLossFreezesTheSharingTime()
{
    Bar b;
    b.bar->setPosition(QStringLiteral("TopFixed"));
    b.bar->beginSharing();
    QCOMPARE(b.text(), sharingText("00:00:00")); // at the moment sharing begins
    QTRY_COMPARE_WITH_TIMEOUT(b.text(), sharingText("00:00:01"), 2000);

    b.bar->setNetworkStatus(false);
    QCOMPARE(b.text(), networkText);
    QVERIFY(b.shows("warningLabel"));
    QVERIFY(!b.child("startButton")->isEnabled());
    // One step a second, starting with one dot after the first second.
    for (const char *dots : {".", "..", "...", "."})
        QTRY_COMPARE_WITH_TIMEOUT(b.text(), networkText + QLatin1String(dots), 1600);

    // The clock read 00:00:01 at the loss and several seconds of dots have passed since. Going on
    // at 00:00:02 shows that the outage is not counted, and the plain QCOMPARE that the call
    // itself refreshes the text without waiting for a tick.
    b.bar->setNetworkStatus(true);
    QCOMPARE(b.text(), sharingText("00:00:02")); // at once, from where it stopped
    QVERIFY(!b.shows("warningLabel"));
    QTRY_COMPARE_WITH_TIMEOUT(b.text(), sharingText("00:00:03"), 2000);
    // Longer than the one second between dots, so a dot step still running would have replaced the
    // sharing text by now.
    QTest::qWait(1200);
    QVERIFY(b.text().startsWith(QLatin1String("sharing"))); // the dots stopped

    b.bar->stopSharing();
    // Compared with itself after more than a tick: the test leaves open what a stopped bar says
    // and only requires that it no longer changes.
    const QString stopped = b.text();
    QTest::qWait(1200);
    QCOMPARE(b.text(), stopped);
}

void tst_DesktopShareToolBar::networkLossBeforeStart()
{
    // The bar is not on the screen yet: the area is still being chosen.
    Bar b;
    QCOMPARE(b.text(), confirmText);
    QVERIFY(b.child("startButton")->isEnabled());
    b.bar->setNetworkStatus(false);
    QCOMPARE(b.text(), networkText);
    QVERIFY(!b.child("startButton")->isEnabled());
    b.bar->setNetworkStatus(false); // a repeated report changes nothing
    QCOMPARE(b.text(), networkText);
    // Sharing has not begun, so the prompt must come back here and not the clock.
    b.bar->setNetworkStatus(true);
    QCOMPARE(b.text(), confirmText);
    QVERIFY(b.child("startButton")->isEnabled());
    QVERIFY(!b.shows("warningLabel"));
}

void tst_DesktopShareToolBar::sharingBegunWhileTheNetworkIsDown()
{
    Bar b;
    b.bar->setPosition(QStringLiteral("TopFixed"));
    b.bar->setNetworkStatus(false);
    b.bar->beginSharing();
    QCOMPARE(b.text(), networkText);
    // Long enough for a first dot to be added, hence startsWith() below. The wait also shows that
    // time spent offline is left out: the clock then starts at zero.
    QTest::qWait(1200);
    QVERIFY(b.text().startsWith(networkText));
    b.bar->setNetworkStatus(true);
    QCOMPARE(b.text(), sharingText("00:00:00"));
}

void tst_DesktopShareToolBar::stagesOfTheButtons()
{
    Bar b;
    QVERIFY(b.shows("cancelButton") && b.shows("startButton") && !b.shows("stopButton"));
    QCOMPARE(b.bar->position(), QStringLiteral("BottomRight"));
    QSignalSpy started(b.bar, &HxToolBar::signalStartShare);
    QSignalSpy cancelled(b.bar, &HxToolBar::signalCancel);
    QSignalSpy stopped(b.bar, &HxToolBar::signalStopShare);
    b.child<QPushButton>("cancelButton")->click();
    QCOMPARE(cancelled.count(), 1);
    // Only the spies are connected, so the change to the stop stage below is made by the bar
    // itself and not by a receiver of the signal.
    b.child<QPushButton>("startButton")->click();
    QCOMPARE(started.count(), 1);
    QVERIFY(!b.shows("cancelButton") && !b.shows("startButton") && b.shows("stopButton"));
    QCOMPARE(b.text(), QStringLiteral("prepare to share"));
    b.child<QPushButton>("stopButton")->click();
    QCOMPARE(stopped.count(), 1);

    // A fresh bar, since the first has already left the choosing stage. Here the position alone
    // brings up the stop button, without a click on start.
    Bar fixed;
    fixed.bar->setPosition(QStringLiteral("TopFixed"));
    QVERIFY(!fixed.shows("cancelButton") && !fixed.shows("startButton") && fixed.shows("stopButton"));
    QCOMPARE(fixed.text(), QStringLiteral("prepare to share"));
}

void tst_DesktopShareToolBar::countdown()
{
    HxClockDialog clock;
    QVERIFY(clock.testAttribute(Qt::WA_TransparentForMouseEvents));
    QSignalSpy finished(&clock, &HxClockDialog::signalClockFinished);
    clock.move(300, 200);
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    clock.startClock();
    QCOMPARE(clock.count(), 3);
    const QImage three = clock.grab().toImage();
    // A half-transparent black disc with the number in white, nothing outside.
    QCOMPARE(three.size(), QSize(260, 260));
    QCOMPARE(qAlpha(three.pixel(2, 2)), 0);
    // The centre is (130, 130) and the radius at most 130. The corner pixel (2, 2) lies about 181
    // away and so outside, while (130, 12) is 118 away, inside the disc and clear of the square
    // searched for the number. Half of 255 is 127, give or take rounding.
    const QColor disc = three.pixelColor(130, 12);
    QVERIFY2(qAbs(disc.alpha() - 127) <= 2 && disc.red() == 0, qPrintable(disc.name(QColor::HexArgb)));
    // One fully white, opaque pixel is enough; the smoothed edges of the digit do not match. Both
    // loops test the flag so that the search ends at the first hit.
    bool white = false;
    for (int y = 60; y < 200 && !white; ++y)
        for (int x = 60; x < 200 && !white; ++x)
            white = three.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white);

    QElapsedTimer elapsed;
    elapsed.start();
    clock.startClock(); // running: no restart
    QTRY_COMPARE_WITH_TIMEOUT(clock.count(), 2, 1500);
    QVERIFY(clock.grab().toImage() != three);
    QTRY_COMPARE_WITH_TIMEOUT(clock.count(), 1, 1500);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 1500);
    // The measurement begins after the first startClock() and the grab, so the limit is below
    // three full seconds. It catches a countdown that runs too fast, which the timeouts above
    // would let pass.
    QVERIFY(elapsed.elapsed() >= 2500);
    QVERIFY(!clock.isVisible());

    // The same dialog is used again: it must count from 3 anew, and stopClock() must hold the
    // count without the finished signal, whose total stays at the 1 of the first run.
    clock.show();
    clock.startClock();
    QCOMPARE(clock.count(), 3);
    clock.stopClock();
    QTest::qWait(1200);
    QCOMPARE(clock.count(), 3);
    QCOMPARE(finished.count(), 1);
}

void tst_DesktopShareToolBar::dragClampsAtTheRightEdge()
{
    Bar b;
    b.area->setGeometry(880, 300, 400, 200); // at the right edge of 1280
    b.area->show();
    b.bar->setPosition(QStringLiteral("BottomRight"));
    // The bar is 406 wide, so it ends at 874 + 406 = 1280 like the area, and it sits 8 below the
    // area's bottom edge at 500.
    b.bar->move(874, 508);
    b.bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.bar));
    QSignalSpy moved(b.bar, &HxToolBar::signalPositionChanged);
    // Pressed on the bar's text, which lets the mouse through to the bar.
    QVERIFY(moveTo(QPoint(900, 530)) && xdotool({"mousedown", "1"}));
    // The pointer goes 50 right and 30 down. The area already touches the edge, so x stays at 880
    // and only y follows, 300 to 330; the bar keeps its offset and goes from 508 to 538.
    QVERIFY(moveTo(QPoint(950, 560)));
    QTRY_COMPARE(geometryOf(b.area->winId()), QRect(880, 330, 400, 200));
    QTRY_COMPARE(geometryOf(b.bar->winId()), QRect(874, 538, 406, 56));
    QVERIFY(moveTo(QPoint(990, 580))); // still pushing right
    QTRY_COMPARE(geometryOf(b.area->winId()), QRect(880, 350, 400, 200));
    // 30 left of the last pointer position gives 880 - 30 = 850. Measured from the press at 900
    // the pointer would still be 60 to the right and the area would not move, so the steps must
    // count one by one.
    QVERIFY(moveTo(QPoint(960, 580))); // back to the left: it follows again
    QTRY_COMPARE(geometryOf(b.area->winId()), QRect(850, 350, 400, 200));
    QVERIFY(xdotool({"mouseup", "1"}));
    // The signal carries the top left corner of the area, not that of the bar.
    QCOMPARE(moved.last().at(0).toPoint(), QPoint(850, 350));
    // With the button released the pointer must no longer carry anything. Nothing is expected to
    // happen, so there is only a fixed wait.
    QVERIFY(moveTo(QPoint(700, 600)));
    QTest::qWait(200);
    QCOMPARE(geometryOf(b.area->winId()), QRect(850, 350, 400, 200));
}

void tst_DesktopShareToolBar::noDragWhenFixedAtTheTop()
{
    Bar b;
    b.area->setGeometry(0, 0, 1280, 800);
    b.area->show();
    b.bar->setPosition(QStringLiteral("TopFixed"));
    b.bar->move(437, 2);
    b.bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.bar));
    // The press at (460, 20) falls inside the bar, which covers 437 to 842 and 2 to 57, so it is
    // the fixed position that prevents the drag.
    QVERIFY(drag(QPoint(460, 20), QPoint(600, 300)));
    QTest::qWait(200);
    QCOMPARE(geometryOf(b.bar->winId()), QRect(437, 2, 406, 56));
    QCOMPARE(geometryOf(b.area->winId()), QRect(0, 0, 1280, 800));
}

void tst_DesktopShareToolBar::chineseCatalogue_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    const char *rows[][3] = {
        {"HxMainDialog", "set share area", "框选共享区域"},
        {"HxStartDialog", "screen share", "屏幕共享"},
        {"HxStartDialog", "desktop share", "桌面共享"},
        {"HxStartDialog", "area share", "区域共享"},
        {"HxStartDialog", "confirm", "确认"},
        {"HxToolBar", "cancel", "取消"},
        {"HxToolBar", "start share", "开始共享"},
        {"HxToolBar", "stop share", "结束共享"},
        {"HxToolBar", "please confirm the area,then you can start", "确定共享区域后即可开始"},
        {"HxToolBar", "prepare to share", "准备屏幕共享"},
        {"HxToolBar", "sharing", "共享中"},
        {"HxToolBar", "network is disconnected,reconnecting now", "网络中断，正在重连中"},
    };
    // Each row is named after its source text, so a failure tells which string is wrong. The
    // values must be streamed in the order of the columns above.
    for (const auto &row : rows)
        QTest::newRow(row[1]) << row[0] << row[1] << QString::fromUtf8(row[2]);
}

void tst_DesktopShareToolBar::chineseCatalogue()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QTranslator translator;
    // The path starts from the HX_BINARY_DIR environment variable, which has to be set when the
    // test is run by hand.
    QVERIFY(translator.load(qEnvironmentVariable("HX_BINARY_DIR")
                            + QStringLiteral("/translations/translations/HxDesktopShare_zh.qm")));
    QCOMPARE(translator.translate(qPrintable(context), qPrintable(source)), translation);
    if (context != QLatin1String("HxToolBar") || source != confirmText)
        return;
    // The windows ask with their class name as context.
    QCoreApplication::installTranslator(&translator);
    // Made after the translator is installed, because the bar already has its prompt when the
    // constructor returns.
    Bar b;
    QCOMPARE(b.text(), translation);
    QCoreApplication::removeTranslator(&translator);
}

// The moc output included below is needed because the class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(tst_DesktopShareToolBar)
#include "tst_desktopshare_toolbar.moc"
