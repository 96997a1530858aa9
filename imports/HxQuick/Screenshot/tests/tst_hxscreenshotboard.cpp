// Annotating the chosen area under Xvfb: tools picked on the tool bar and
// shapes drawn with the pointer (xdotool), the result read from the saved
// file and the clipboard; undo back to choosing; the tool bar's widths and
// colours.
#include "hxscreenshottest.h"

#include <hxtestlogcapture.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

using namespace hxtest;

namespace {

const QColor kRed("#ea575c");
const QColor kBlue("#5482f7");
// The area chosen in every case: over the white window, its top-left
// corner at (200, 200).
const QPoint kFrom(200, 200);
const QPoint kTo(600, 500);

// A thin antialiased line at a whole coordinate covers two pixels by half:
// ink is anything clearly off the white.
bool inked(const QColor &c)
{
    return c.red() > 200 && c.green() < 215 && c.blue() < 215;
}

int inkRun(const QImage &image, int x)
{
    int run = 0;
    for (int y = 0; y < image.height(); ++y)
        run += inked(image.pixelColor(x, y));
    return run;
}

int redRun(const QImage &image, int x, const QColor &colour)
{
    int run = 0;
    for (int y = 0; y < image.height(); ++y)
        run += near(image.pixelColor(x, y), colour, 40);
    return run;
}

} // namespace

class tst_HxScreenshotBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shapesAreSavedWithThePicture();
    void arrowHeadIsAtMost15Pixels();
    void undoStepsBackThenEndsTheBoard();
    void textIsDrawnOnce();
    void penWidthsAndColours_data();
    void penWidthsAndColours();
    void toolBarAboveTheBottomEdge();

private:
    void choose(const QPoint &from, const QPoint &to);
    void click(const QString &name);
    void drag(const QPoint &from, const QPoint &to);
    QImage saved(bool byWindow = false);
    std::unique_ptr<ColourWindow> m_white;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QTemporaryDir m_dir;
};

void tst_HxScreenshotBoard::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_white = std::make_unique<ColourWindow>(QRect(100, 100, 800, 690), Qt::white);
    m_white->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_white.get()));
}

void tst_HxScreenshotBoard::init()
{
    QVERIFY(moveTo(1000, 100));
    // Nothing left on the screen of the previous test's drawings.
    QTRY_VERIFY(isFilled(QGuiApplication::primaryScreen()->grabWindow(0, 100, 100, 800, 690).toImage(),
                         QRect(0, 0, 800, 690), Qt::white));
    m_engine = std::make_unique<QQmlEngine>();
    // As the chat room does: the picture saved again from signalFinished().
    m_window = createScreenshot(*m_engine,
                                "property string savePath\n"
                                "onSignalFinished: if (savePath !== \"\") saveToLocal(savePath)\n");
    QVERIFY(m_window);
}

void tst_HxScreenshotBoard::cleanup()
{
    m_window.reset();
    m_engine.reset();
}

void tst_HxScreenshotBoard::drag(const QPoint &from, const QPoint &to)
{
    const QPoint mid = (from + to) / 2;
    QVERIFY(xdotool({"mousemove",
                     "--sync",
                     QString::number(from.x()),
                     QString::number(from.y()),
                     "sleep",
                     "0.05",
                     "mousedown",
                     "1",
                     "sleep",
                     "0.05",
                     "mousemove",
                     "--sync",
                     QString::number(mid.x()),
                     QString::number(mid.y()),
                     "sleep",
                     "0.05",
                     "mousemove",
                     "--sync",
                     QString::number(to.x()),
                     QString::number(to.y()),
                     "sleep",
                     "0.05",
                     "mouseup",
                     "1"}));
}

void tst_HxScreenshotBoard::choose(const QPoint &from, const QPoint &to)
{
    drag(from, to);
    QTRY_VERIFY(findItem(m_window.get(), "toolBar"));
}

// Clicks the tool bar's part of that name where it is drawn.
void tst_HxScreenshotBoard::click(const QString &name)
{
    QQuickItem *item = findItem(m_window.get(), name);
    QVERIFY2(item, qPrintable(name));
    QTRY_VERIFY(item->isVisible());
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QVERIFY(moveTo(centre.x(), centre.y()));
    QVERIFY(xdotool({"click", "1"}));
}

// The board's picture saved from another working folder, through the file
// URL a file dialog gives: by the window (which then closes), or by the
// board alone.
QImage tst_HxScreenshotBoard::saved(bool byWindow)
{
    const QString path = m_dir.filePath(QStringLiteral("saved.png"));
    QFile::remove(path);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath()); // a relative path would land below it
    const QString url = QUrl::fromLocalFile(path).toString();
    if (byWindow)
        QMetaObject::invokeMethod(m_window.get(), "saveToLocal", Q_ARG(QVariant, url));
    else
        QMetaObject::invokeMethod(findItem(m_window.get(), "board"), "slotSaveToLocal", Q_ARG(QString, url));
    QDir::setCurrent(previous);
    return QImage(path);
}

void tst_HxScreenshotBoard::shapesAreSavedWithThePicture()
{
    choose(kFrom, kTo);
    click("tool0"); // rectangle
    QTRY_VERIFY(findItem(m_window.get(), "board"));
    QQuickItem *board = findItem(m_window.get(), "board");
    QCOMPARE(QRectF(board->position(), board->size()), QRectF(200, 200, 400, 300));
    QVERIFY(findItem(m_window.get(), "colorPicker")->isVisible());
    drag({250, 250}, {350, 330}); // board (50, 50) to (150, 130)
    QImage picture;
    QTRY_VERIFY((picture = saved(), inked(picture.pixelColor(50, 90))));
    click("tool1"); // ellipse, up and to the left
    drag({500, 450}, {400, 350}); // board (200, 150) to (300, 250)
    QTRY_VERIFY((picture = saved(), inked(picture.pixelColor(200, 200))));

    picture = saved(true);
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(picture.size(), QSize(400, 300));
    QVERIFY(inked(picture.pixelColor(50, 90)));
    QVERIFY(inked(picture.pixelColor(150, 90)));
    QVERIFY(inked(picture.pixelColor(100, 50)));
    QVERIFY(near(picture.pixelColor(100, 90), Qt::white));
    QVERIFY(inked(picture.pixelColor(200, 200))); // the ellipse's left end
    QVERIFY(inked(picture.pixelColor(250, 150))); // its top
    QVERIFY(near(picture.pixelColor(250, 200), Qt::white));
    QVERIFY(near(picture.pixelColor(5, 5), Qt::white));
}

void tst_HxScreenshotBoard::arrowHeadIsAtMost15Pixels()
{
    choose(kFrom, kTo);
    click("tool2");
    QTRY_VERIFY(findItem(m_window.get(), "board"));
    drag({250, 420}, {450, 420}); // board (50, 220) to (250, 220), rightwards
    QImage picture;
    QTRY_VERIFY((picture = saved(), redRun(picture, 245, kRed) > 0));
    click("tool2");
    drag({250, 300}, {260, 300}); // 10 pixels long: all head
    QTRY_VERIFY((picture = saved(), redRun(picture, 52, kRed) > 0));
    // The long arrow: a head 15 long and 15 wide at its base, a thin shaft.
    QVERIFY(redRun(picture, 245, kRed) >= 4);
    QVERIFY(redRun(picture, 237, kRed) >= 10);
    QVERIFY(redRun(picture, 231, kRed) <= 6);
    QVERIFY(redRun(picture, 120, kRed) <= 4);
    QVERIFY(redRun(picture, 60, kRed) >= 1);
    QCOMPARE(redRun(picture, 253, kRed), 0);
    // The short one: its head is the whole arrow, 10 wide at the start.
    QImage shortOne = picture.copy(QRect(40, 80, 30, 40));
    QVERIFY(redRun(shortOne, 12, kRed) >= 7);
    QCOMPARE(redRun(shortOne, 22, kRed), 0);
}

void tst_HxScreenshotBoard::undoStepsBackThenEndsTheBoard()
{
    choose(kFrom, kTo);
    QQuickItem *background = findItem(m_window.get(), "background");
    click("tool3"); // pen
    QTRY_VERIFY(findItem(m_window.get(), "board"));
    drag({250, 250}, {300, 260});
    click("tool0");
    drag({400, 300}, {450, 350});
    QImage picture;
    QTRY_VERIFY((picture = saved(), inked(picture.pixelColor(200, 125)))); // the rectangle's left edge
    click("undoButton");
    QTRY_VERIFY((picture = saved(), near(picture.pixelColor(200, 125), Qt::white)));
    QVERIFY(inkRun(picture, 75) > 0); // the line is still there
    click("undoButton");
    QTRY_VERIFY((picture = saved(), inkRun(picture, 75) == 0));
    // Only the first picture is left: the board ends, choosing starts again.
    click("undoButton");
    QTRY_VERIFY(!background->property("isCapturerVisible").toBool());
    QTRY_VERIFY(!findItem(m_window.get(), "board"));
    QVERIFY(!findItem(m_window.get(), "capturer"));
    QVERIFY(findItem(m_window.get(), "amplifier"));
}

// Typed text goes into the picture when the picture is taken, and only
// once, even when the host saves it again from signalFinished().
void tst_HxScreenshotBoard::textIsDrawnOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("again.png"));
    m_window->setProperty("savePath", QUrl::fromLocalFile(path).toString());
    choose(kFrom, kTo);
    click("tool4");
    QTRY_VERIFY(findItem(m_window.get(), "board"));
    QVERIFY(moveTo(300, 300));
    QVERIFY(xdotool({"click", "1"}));
    QQuickItem *editArea = findItem(m_window.get(), "editArea");
    QTRY_VERIFY(editArea->isVisible());
    QCOMPARE(editArea->position(), QPointF(88, 88));
    QTRY_VERIFY(findItem(m_window.get(), "textEdit")->hasActiveFocus());
    QVERIFY(xdotool({"type", "--delay", "30", "WWW"}));
    QTRY_COMPARE(findItem(m_window.get(), "textEdit")->property("text").toString(), QStringLiteral("WWW"));
    QSignalSpy finished(m_window.get(), SIGNAL(signalFinished()));
    click("yesButton");
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(QFile::exists(path));
    const QImage again(path);
    const QImage clipboard = clipboardPicture().convertToFormat(again.format());
    QCOMPARE(clipboard.size(), QSize(400, 300));
    QVERIFY(inkRun(again, 105) > 0);
    QVERIFY2(again == clipboard, "the text was drawn a second time");
}

void tst_HxScreenshotBoard::penWidthsAndColours_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("logged");
    QTest::newRow("small") << "signalPenWidth" << 0 << "penWidth" << QVariant(1) << "";
    QTest::newRow("middle") << "signalPenWidth" << 1 << "penWidth" << QVariant(3) << "";
    QTest::newRow("big") << "signalPenWidth" << 2 << "penWidth" << QVariant(5) << "";
    QTest::newRow("width 3") << "signalPenWidth" << 3 << "penWidth" << QVariant(1) << "unknow pen width";
    QTest::newRow("red") << "signalPenColor" << 0 << "penColor" << QVariant(QColor("#ea575c")) << "";
    QTest::newRow("orange") << "signalPenColor" << 1 << "penColor" << QVariant(QColor("#f1a23a")) << "";
    QTest::newRow("blue") << "signalPenColor" << 2 << "penColor" << QVariant(QColor("#5482f7")) << "";
    QTest::newRow("green") << "signalPenColor" << 3 << "penColor" << QVariant(QColor("#69c147")) << "";
    QTest::newRow("black") << "signalPenColor" << 4 << "penColor" << QVariant(QColor("#000000")) << "";
    QTest::newRow("white") << "signalPenColor" << 5 << "penColor" << QVariant(QColor("#ffffff")) << "";
    QTest::newRow("colour -1") << "signalPenColor" << -1 << "penColor" << QVariant(QColor("#ea575c"))
                               << "unknow pen color";
}

void tst_HxScreenshotBoard::penWidthsAndColours()
{
    QFETCH(QString, signal);
    QFETCH(int, index);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    QFETCH(QString, logged);
    choose(kFrom, kTo);
    click("tool0");
    QTRY_VERIFY(findItem(m_window.get(), "board"));
    HxTestLogCapture log;
    QObject *toolBar = findItem(m_window.get(), "toolBar");
    QVERIFY(QMetaObject::invokeMethod(toolBar, signal.toLatin1().constData(), Q_ARG(int, index)));
    QCOMPARE(findItem(m_window.get(), "board")->property(property.toLatin1().constData()), expected);
    if (!logged.isEmpty())
        QCOMPARE(log.count(logged), 1);
}

void tst_HxScreenshotBoard::toolBarAboveTheBottomEdge()
{
    choose({300, 600}, {700, 790});
    QQuickItem *toolBar = findItem(m_window.get(), "toolBar");
    const QPointF place = toolBar->mapToScene(QPointF(0, 0));
    QCOMPARE(place, QPointF(700 - 430, 790 - 44 - 4));
    // Drawing in blue and wide from the picker, saved.
    click("tool0");
    QTRY_COMPARE(toolBar->mapToScene(QPointF(0, 0)), QPointF(270, 790 - 90 - 4));
    click("colour2");
    click("width2");
    QQuickItem *board = findItem(m_window.get(), "board");
    QTRY_COMPARE(board->property("penWidth").toInt(), 5);
    QCOMPARE(board->property("penColor").value<QColor>(), kBlue);
}

QTEST_MAIN(tst_HxScreenshotBoard)
#include "tst_hxscreenshotboard.moc"
