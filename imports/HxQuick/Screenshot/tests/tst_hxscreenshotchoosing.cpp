// Choosing the area under Xvfb (no window manager), the way a teacher does
// it: windows of known colours at known places, the pointer moved and
// clicked with xdotool, the result read back from the clipboard by xclip.
#include "hxscreenshottest.h"

#include <QGuiApplication>
#include <QScreen>

using namespace hxtest;

namespace {

const QRect kRed(100, 100, 300, 200);
const QRect kBlue(500, 300, 200, 150);
const QRect kHidden(800, 100, 200, 200);
// The darkened desktop: black at alpha 160 over the picture.
QColor darkened(const QColor &c)
{
    return QColor(c.red() * 95 / 255, c.green() * 95 / 255, c.blue() * 95 / 255);
}

} // namespace

class tst_HxScreenshotChoosing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void frozenAndDarkened();
    void hoverFramesTheTopmostWindow();
    void clickChoosesTheWholeWindow();
    void dragChoosesARectangle();
    void rightClick_data();
    void rightClick();
    void escapeIsGivenBackWhenHidden();

private:
    std::unique_ptr<QQuickWindow> start();
    std::unique_ptr<ColourWindow> m_red, m_blue, m_hidden, m_under;
    std::unique_ptr<QQmlEngine> m_engine;
};

void tst_HxScreenshotChoosing::initTestCase()
{
    // Red overlaps a window that was opened before it: red is on top.
    m_under = std::make_unique<ColourWindow>(QRect(350, 250, 120, 100), Qt::green);
    m_under->show();
    m_red = std::make_unique<ColourWindow>(kRed, QColor(255, 0, 0));
    m_red->show();
    m_blue = std::make_unique<ColourWindow>(kBlue, QColor(0, 0, 255));
    m_blue->show();
    m_hidden = std::make_unique<ColourWindow>(kHidden, QColor(0, 255, 0));
    m_hidden->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_red.get()) && QTest::qWaitForWindowExposed(m_blue.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_hidden.get()));
    m_hidden->hide();
    QScreen *screen = QGuiApplication::primaryScreen();
    QTRY_VERIFY(near(screen->grabWindow(0, 150, 150, 1, 1).toImage().pixelColor(0, 0), Qt::red)
                && near(screen->grabWindow(0, 600, 400, 1, 1).toImage().pixelColor(0, 0), Qt::blue)
                && near(screen->grabWindow(0, 900, 200, 1, 1).toImage().pixelColor(0, 0), Qt::black));
}

void tst_HxScreenshotChoosing::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    QVERIFY(moveTo(5, 790));
    // The desktop repainted after the previous screenshot window went away.
    QScreen *screen = QGuiApplication::primaryScreen();
    QTRY_VERIFY(near(screen->grabWindow(0, 150, 150, 1, 1).toImage().pixelColor(0, 0), Qt::red)
                && near(screen->grabWindow(0, 600, 400, 1, 1).toImage().pixelColor(0, 0), Qt::blue));
}

std::unique_ptr<QQuickWindow> tst_HxScreenshotChoosing::start()
{
    return createScreenshot(*m_engine);
}

void tst_HxScreenshotChoosing::frozenAndDarkened()
{
    auto window = start();
    QVERIFY(window);
    QCOMPARE(window->geometry(), QRect(0, 0, 1280, 801));
    QVERIFY(window->flags() & Qt::WindowStaysOnTopHint);
    // Frozen: the red window turning away changes nothing on the screenshot.
    m_red->hide();
    QImage shot;
    QTRY_VERIFY((shot = window->grabWindow(), near(shot.pixelColor(200, 200), darkened(Qt::red))));
    QVERIFY(near(shot.pixelColor(600, 400), darkened(Qt::blue)));
    QVERIFY(near(shot.pixelColor(1000, 700), Qt::black));
    window.reset();
    m_red->show();
    QTRY_VERIFY(near(
        QGuiApplication::primaryScreen()->grabWindow(0, 150, 150, 1, 1).toImage().pixelColor(0, 0), Qt::red));
}

void tst_HxScreenshotChoosing::hoverFramesTheTopmostWindow()
{
    auto window = start();
    QVERIFY(window);
    QQuickItem *background = findItem(window.get(), "background");
    QQuickItem *amplifier = findItem(window.get(), "amplifier");
    QVERIFY(background && amplifier);

    // Over red where it covers the green window: red is framed, undarkened.
    QVERIFY(moveTo(380, 280));
    QTRY_COMPARE(background->property("capturingWindowSize").toSize(), kRed.size());
    QImage shot;
    QTRY_VERIFY((shot = window->grabWindow(), near(shot.pixelColor(200, 200), Qt::red)));
    QVERIFY(near(shot.pixelColor(kRed.left(), 200), QColor("#fe895f"), 40));
    QVERIFY(near(shot.pixelColor(460, 260), darkened(Qt::green)));
    QVERIFY(near(shot.pixelColor(600, 400), darkened(Qt::blue)));
    QCOMPARE(amplifier->position(), QPointF(392, 292));

    // The green window where red does not cover it.
    QVERIFY(moveTo(450, 320));
    QTRY_COMPARE(background->property("capturingWindowSize").toSize(), QSize(120, 100));

    // Over the hidden window: nothing is framed.
    QVERIFY(moveTo(900, 200));
    QTRY_VERIFY((shot = window->grabWindow(), near(shot.pixelColor(450, 320), darkened(Qt::green))));
    QVERIFY(near(shot.pixelColor(200, 200), darkened(Qt::red)));
    QVERIFY(near(shot.pixelColor(900, 200), Qt::black));
    QCOMPARE(background->property("capturingWindowSize").toSize(), QSize(120, 100));

    // Near the right and bottom edges the magnifier jumps to the other side.
    QVERIFY(moveTo(1250, 780));
    QTRY_COMPARE(amplifier->position(), QPointF(1250 - 10 - 122, 780 - 10 - 122));
}

void tst_HxScreenshotChoosing::clickChoosesTheWholeWindow()
{
    auto window = start();
    QVERIFY(window);
    QSignalSpy finished(window.get(), SIGNAL(signalFinished()));
    QVERIFY(moveTo(200, 200));
    QQuickItem *background = findItem(window.get(), "background");
    QTRY_COMPARE(background->property("capturingWindowSize").toSize(), kRed.size());
    // A click that moves 2 pixels is still a click.
    QVERIFY(xdotool({"mousedown", "1"}));
    QVERIFY(moveTo(202, 198));
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_VERIFY(background->property("isCapturerVisible").toBool());
    QQuickItem *capturer = findItem(window.get(), "capturer");
    QVERIFY(capturer);
    QCOMPARE(QRectF(capturer->position(), capturer->size()), QRectF(kRed));
    QCOMPARE(findItem(window.get(), "sizer")->position(), QPointF(100, 100 - 21));
    QVERIFY(!findItem(window.get(), "amplifier"));

    QVERIFY(xdotool({"key", "Return"}));
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(!window->isVisible());
    const QImage picture = clipboardPicture();
    QCOMPARE(picture.size(), kRed.size());
    QVERIFY(isFilled(picture, picture.rect(), Qt::red));
    QCOMPARE(finished.count(), 1);
}

void tst_HxScreenshotChoosing::dragChoosesARectangle()
{
    auto window = start();
    QVERIFY(window);
    QSignalSpy finished(window.get(), SIGNAL(signalFinished()));
    QQuickItem *background = findItem(window.get(), "background");
    QVERIFY(moveTo(650, 400));
    QTRY_COMPARE(background->property("capturingWindowSize").toSize(), kBlue.size());
    QVERIFY(xdotool({"mousedown", "1"}));
    QVERIFY(moveTo(653, 400)); // 3 pixels: a drag, the frame goes
    QTRY_COMPARE(background->property("capturingWindowSize").toSize(), QSize(3, 0));
    QImage shot;
    QTRY_VERIFY((shot = window->grabWindow(), near(shot.pixelColor(520, 320), darkened(Qt::blue))));
    QVERIFY(moveTo(560, 360)); // up and to the left of the press
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_VERIFY(background->property("isCapturerVisible").toBool());
    QQuickItem *capturer = findItem(window.get(), "capturer");
    QCOMPARE(QRectF(capturer->position(), capturer->size()), QRectF(560, 360, 90, 40));
    QTRY_VERIFY((shot = window->grabWindow(), near(shot.pixelColor(600, 380), Qt::blue)));

    // A double click inside puts it on the clipboard.
    QVERIFY(moveTo(600, 380));
    QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    QTRY_COMPARE(finished.count(), 1);
    const QImage picture = clipboardPicture();
    QCOMPARE(picture.size(), QSize(90, 40));
    QVERIFY(isFilled(picture, picture.rect(), Qt::blue));
}

void tst_HxScreenshotChoosing::rightClick_data()
{
    QTest::addColumn<bool>("chooseFirst");
    QTest::newRow("before a choice: closes") << false;
    QTest::newRow("after a choice: chooses again") << true;
}

void tst_HxScreenshotChoosing::rightClick()
{
    QFETCH(bool, chooseFirst);
    auto window = start();
    QVERIFY(window);
    QQuickItem *background = findItem(window.get(), "background");
    QVERIFY(moveTo(200, 200));
    QTRY_COMPARE(background->property("capturingWindowSize").toSize(), kRed.size());
    if (chooseFirst) {
        QVERIFY(xdotool({"click", "1"}));
        QTRY_VERIFY(findItem(window.get(), "capturer"));
        QVERIFY(findItem(window.get(), "toolBar"));
    }
    QVERIFY(xdotool({"click", "3"}));
    if (!chooseFirst) {
        QTRY_VERIFY(!window->isVisible());
        return;
    }
    QTRY_VERIFY(!background->property("isCapturerVisible").toBool());
    QVERIFY(window->isVisible());
    QTRY_VERIFY(!findItem(window.get(), "capturer"));
    QVERIFY(!findItem(window.get(), "toolBar"));
    QVERIFY(!findItem(window.get(), "sizer"));
    QVERIFY(findItem(window.get(), "amplifier"));
    QCOMPARE(background->property("capturedWindowSize").toSize(), QSize(0, 0));
    // Choosing works again: the blue window this time.
    QVERIFY(moveTo(600, 400));
    QTRY_COMPARE(background->property("capturingWindowSize").toSize(), kBlue.size());
}

// While the screenshot shows, Escape from anywhere closes it; once it is
// hidden, Escape belongs to the other programs again.
void tst_HxScreenshotChoosing::escapeIsGivenBackWhenHidden()
{
    auto window = start();
    QVERIFY(window);
    QVERIFY(xdotool({"key", "Escape"}));
    QTRY_VERIFY(!window->isVisible());

    class KeyWindow : public ColourWindow
    {
    public:
        using ColourWindow::ColourWindow;
        int escapes = 0;

    protected:
        void keyPressEvent(QKeyEvent *event) override { escapes += event->key() == Qt::Key_Escape; }
    } other(QRect(50, 600, 100, 100), Qt::gray);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.requestActivate();
    QTRY_VERIFY(other.isActive());
    QVERIFY(xdotool({"key", "Escape"}));
    QTRY_COMPARE(other.escapes, 1);
}

QTEST_MAIN(tst_HxScreenshotChoosing)
#include "tst_hxscreenshotchoosing.moc"
