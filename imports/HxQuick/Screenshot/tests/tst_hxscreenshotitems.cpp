// The screenshot items on their own (offscreen): the undo history's bound,
// the board's gestures and undo, the capturer's geometry from two corners,
// the label's and the magnifier's places, saving that fails, and the file
// dialogs where the platform has none.
#include "hxamplifier.h"
#include "hxcapturer.h"
#include "hxdrawboard.h"
#include "hxfileopendialog.h"
#include "hxfilesavedialog.h"
#include "hximagestack.h"
#include "hxscreenshotglobal.h"
#include "hxsizer.h"

#include <hxtestlogcapture.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Drives the stack, board, capturer, label, magnifier and dialogs directly from C++, with no QML
// engine, and compares their state with worked-out geometry, counts and log lines. Slots ending in
// _data fill a table, and Qt Test runs the slot of the same name once per row. The board tests
// share a fixture that puts a board in a shown window and sends it real mouse events; the
// capturer, label and magnifier geometry is checked on bare items without a window. No items are
// carried from one test to the next, as each builds its own.
class tst_HxScreenshotItems : public QObject
{
    Q_OBJECT

private slots:
    void stackMaximum_data();
    void stackMaximum();
    void fullStackDropsTheOldest();
    void boardUndo();
    void boardKeepsFiftyUndos();
    void textToolOnlyAsksForText();
    void capturerFromTwoCorners_data();
    void capturerFromTwoCorners();
    void sizerPlace_data();
    void sizerPlace();
    void amplifierPlace_data();
    void amplifierPlace();
    void failedSavesAreLogged();
    void dialogsWithoutANativeDialog();
    void standardPaths();

private:
    QPixmap colour(int index) const;
};

namespace {

// The size is what the picture is created with; the magnifier rows and the board fixture take it
// as the desktop's size.
HxPicture whitePicture(const QSize &size)
{
    auto picture = HxPicture::create(size);
    picture->fill(Qt::white);
    return picture;
}

// A board over (10, 10, 60, 40) of a white 200 x 100 desktop, in a window.
struct BoardFixture
{
    BoardFixture()
    {
        window.resize(200, 100);
        board = new HxDrawBoard(window.contentItem());
        board->setOriginPainting(QVariant::fromValue(whitePicture({200, 100})));
        board->setCapturedWindowPosition({10, 10});
        board->setCapturedWindowSize({60, 40});
        window.show();
    }
    // Both points are in window coordinates, so a board at (10, 10) sees them 10 less on each
    // axis. The press has to land within the board's 60 x 40 area to reach it. The midpoint gives
    // the gesture two moves: (20, 20) to (50, 40) passes through (35, 30).
    void stroke(QPoint from, QPoint to)
    {
        QTest::mousePress(&window, Qt::LeftButton, {}, from);
        QTest::mouseMove(&window, (from + to) / 2);
        QTest::mouseMove(&window, to);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
    }
    QQuickWindow window;
    // Created with the window's content item as its parent; the fixture itself never deletes it.
    HxDrawBoard *board = nullptr;
};

} // namespace

// The index is stored in the red channel, so a picture read back from the stack tells which push
// it came from. It must stay within 0 to 255.
QPixmap tst_HxScreenshotItems::colour(int index) const
{
    QPixmap pixmap(1, 1);
    pixmap.fill(QColor(index, 0, 0));
    return pixmap;
}

void tst_HxScreenshotItems::stackMaximum_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("maximum");
    QTest::newRow("50") << 50 << 50;
    // Zero and negative maximums fall back to 20 instead of making a stack that can hold nothing.
    QTest::newRow("0") << 0 << 20;
    QTest::newRow("-3") << -3 << 20;
}

void tst_HxScreenshotItems::stackMaximum()
{
    QFETCH(int, given);
    QFETCH(int, maximum);
    HxImageStack stack(given);
    QCOMPARE(stack.maximum(), maximum);
    QVERIFY(stack.top().isNull());
    // Popping an empty stack gives a null pixmap and must not take the count below zero.
    QVERIFY(stack.pop().isNull());
    QCOMPARE(stack.count(), 0);
}

// A full history loses its oldest picture, not all of it.
void tst_HxScreenshotItems::fullStackDropsTheOldest()
{
    HxImageStack stack(50);
    for (int i = 0; i < 60; ++i)
        stack.push(colour(i));
    // A maximum of 50 leaves room for 51 pictures. Of the pushes 0 to 59 the first nine are
    // dropped, so 59 down to 9 remain, which is 51.
    QCOMPARE(stack.count(), 51);
    QCOMPARE(stack.top().toImage().pixelColor(0, 0).red(), 59);
    for (int i = 59; i >= 9; --i) {
        QCOMPARE(stack.pop().toImage().pixelColor(0, 0).red(), i);
    }
    QCOMPARE(stack.count(), 0);
    stack.push(colour(1));
    stack.clear();
    QCOMPARE(stack.count(), 0);
}

void tst_HxScreenshotItems::boardUndo()
{
    BoardFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QCOMPARE(QRectF(f.board->position(), f.board->size()), QRectF(10, 10, 60, 40));
    QVERIFY(!f.board->slotUndo()); // a fresh board
    f.stroke({20, 20}, {50, 40});
    f.board->setPenType(1);
    f.stroke({60, 40}, {30, 20}); // up and to the left
    QVERIFY(f.board->slotUndo());
    QVERIFY(f.board->slotUndo());
    // Two strokes give exactly two undos, though each stroke sends two moves: a step is a whole
    // gesture, not a move.
    QVERIFY(!f.board->slotUndo());
    f.board->slotDrawText(QRect(0, 0, 50, 20), QString());
    QVERIFY(!f.board->slotUndo()); // an empty text pushes nothing
    f.board->slotDrawText(QRect(0, 0, 50, 20), QStringLiteral("x"));
    QVERIFY(f.board->slotUndo());
}

void tst_HxScreenshotItems::boardKeepsFiftyUndos()
{
    BoardFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    for (int i = 0; i < 60; ++i)
        f.stroke({20 + i % 10, 20}, {40, 30 + i % 10});
    int undos = 0;
    // Ends only when slotUndo() returns false, so the board has to refuse once its history is used
    // up.
    while (f.board->slotUndo())
        ++undos;
    QCOMPARE(undos, 50);
}

void tst_HxScreenshotItems::textToolOnlyAsksForText()
{
    BoardFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.board->setPenType(4);
    QSignalSpy asked(f.board, &HxDrawBoard::editRequested);
    f.stroke({20, 20}, {45, 35});
    QCOMPARE(asked.count(), 1);
    // The request carries the release point, not the press: (45, 35) in the window less the
    // board's (10, 10) is (35, 25).
    QCOMPARE(asked.first().value(0).toDouble(), 35.0); // item coordinates
    QCOMPARE(asked.first().value(1).toDouble(), 25.0);
    QVERIFY(!f.board->slotUndo()); // nothing was drawn or pushed
}

void tst_HxScreenshotItems::capturerFromTwoCorners_data()
{
    QTest::addColumn<QPoint>("fixed");
    QTest::addColumn<QPoint>("moving");
    QTest::addColumn<QRectF>("geometry");
    QTest::newRow("down right") << QPoint(100, 100) << QPoint(160, 130) << QRectF(100, 100, 60, 30);
    // The moving corner may lie on either side of the fixed one: the smaller coordinates give the
    // position (50, 30), the differences 100 - 50 and 100 - 30 the size.
    QTest::newRow("up left") << QPoint(100, 100) << QPoint(50, 30) << QRectF(50, 30, 50, 70);
    QTest::newRow("negative: ignored") << QPoint(100, 100) << QPoint(-1, 30) << QRectF(0, 0, 0, 0);
}

void tst_HxScreenshotItems::capturerFromTwoCorners()
{
    QFETCH(QPoint, fixed);
    QFETCH(QPoint, moving);
    QFETCH(QRectF, geometry);
    HxCapturer capturer;
    QSignalSpy sized(&capturer, &HxCapturer::capturedWindowSizeChanged);
    capturer.setStartPoint(fixed);
    capturer.setEndPoint(moving);
    QCOMPARE(QRectF(capturer.position(), capturer.size()), geometry);
    QCOMPARE(capturer.capturedWindowPosition(), geometry.topLeft().toPoint());
    if (!geometry.isEmpty())
        QCOMPARE(capturer.capturedWindowSize(), geometry.size().toSize());
    // Setting the start point alone must not announce a size; the one signal belongs to the end
    // point, and a refused end point sends none.
    QCOMPARE(sized.count(), geometry.isEmpty() ? 0 : 1);
}

void tst_HxScreenshotItems::sizerPlace_data()
{
    QTest::addColumn<QPoint>("area");
    QTest::addColumn<QPointF>("label");
    // The label sits 21 above the area, 300 - 21 = 279, as long as that is not negative. At y 20
    // it would be -1, so the label stays at the area's own top edge; negative coordinates are held
    // at 0.
    QTest::newRow("room above") << QPoint(300, 300) << QPointF(300, 279);
    QTest::newRow("exactly room above") << QPoint(10, 21) << QPointF(10, 0);
    QTest::newRow("at the top") << QPoint(10, 20) << QPointF(10, 20);
    QTest::newRow("left of the screen") << QPoint(-5, -3) << QPointF(0, 0);
}

void tst_HxScreenshotItems::sizerPlace()
{
    QFETCH(QPoint, area);
    QFETCH(QPointF, label);
    HxSizer sizer;
    sizer.setCapturedWindowPosition(area);
    QCOMPARE(sizer.position(), label);
}

void tst_HxScreenshotItems::amplifierPlace_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPointF>("place");
    // A 300 x 200 desktop.
    QTest::newRow("lower right of the cursor") << QPoint(10, 10) << QPointF(22, 22);
    // On the far side the place is cursor - 10 - 122. Here 170 + 12 + 122 = 304 passes the width
    // of 300, so x becomes 38 while y keeps its 22. Each axis flips on its own.
    QTest::newRow("near the right edge") << QPoint(170, 10) << QPointF(38, 22);
    // 70 + 12 + 122 = 204 passes the height of 200, so y becomes 70 - 132 = -62. The flipped place
    // is not held at 0.
    QTest::newRow("near the bottom edge") << QPoint(10, 70) << QPointF(22, -62);
}

void tst_HxScreenshotItems::amplifierPlace()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPointF, place);
    HxAmplifier amplifier;
    // The item has no window here, so this picture is what supplies the edges.
    amplifier.setOriginPainting(QVariant::fromValue(whitePicture({300, 200})));
    amplifier.setCursorPoint(cursor);
    QCOMPARE(amplifier.position(), place);
    QCOMPARE(amplifier.size(), QSizeF(122, 122));
}

// A save that fails is logged, and an empty picture never reaches the
// clipboard.
void tst_HxScreenshotItems::failedSavesAreLogged()
{
    // A marker text: if the empty capturer wrote anything to the clipboard, it would be gone.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    HxTestLogCapture log;
    HxCapturer capturer;
    capturer.slotSaveToClipboard(); // no area, no picture
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QCOMPARE(log.count(QStringLiteral("nothing to put on the clipboard")), 1);

    // No wait for exposure, unlike the tests that draw: only slots are called, no mouse events
    // sent.
    BoardFixture f;
    f.board->slotSaveToLocal(QString()); // nothing, not even a line
    QCOMPARE(log.count(QStringLiteral("could not be saved")), 0);
    f.board->slotSaveToLocal(QStringLiteral("/nonexistent-folder/x.png"));
    QCOMPARE(log.count(QStringLiteral("could not be saved")), 1);
    QTemporaryDir dir;
    // A file URL is accepted as well as a plain path, and the saved picture is the board's area,
    // not the whole 200 x 100 desktop.
    f.board->slotSaveToLocal(QUrl::fromLocalFile(dir.filePath("x.png")).toString());
    QCOMPARE(QImage(dir.filePath("x.png")).size(), QSize(60, 40));
}

void tst_HxScreenshotItems::dialogsWithoutANativeDialog()
{
    HxFileOpenDialog open;
    HxFileSaveDialog save;
    QVERIFY(!open.isValid() && !save.isValid());
    QSignalSpy accepted(&open, &HxAbstractFileDialog::accepted);
    QSignalSpy rejected(&save, &HxAbstractFileDialog::rejected);
    open.setSelectMultiple(true);
    open.open();
    open.accept();
    save.open();
    save.reject();
    save.close();
    // Counts cannot be negative, so a sum of 0 means that neither signal was sent, even though
    // accept() and reject() were called.
    QCOMPARE(accepted.count() + rejected.count(), 0);
    QVERIFY(open.fileUrl().isEmpty() && open.fileUrls().isEmpty());

    // Properties still work on a dialog that is not valid, and setting an equal value again sends
    // no second signal.
    QSignalSpy titled(&save, &HxAbstractFileDialog::titleChanged);
    save.setTitle(QStringLiteral("save image"));
    save.setTitle(QStringLiteral("save image"));
    QCOMPARE(titled.count(), 1);
    QSignalSpy filtered(&save, &HxAbstractFileDialog::nameFiltersChanged);
    save.setNameFilters({"Image Files(*.jpg *.png)"});
    save.setNameFilters({"Image Files(*.jpg *.png)"});
    QCOMPARE(filtered.count(), 1);
}

void tst_HxScreenshotItems::standardPaths()
{
    const std::pair<const char *, QStandardPaths::StandardLocation> expected[] = {
        {"desktop", QStandardPaths::DesktopLocation},
        {"documents", QStandardPaths::DocumentsLocation},
        {"home", QStandardPaths::HomeLocation},
        {"music", QStandardPaths::MusicLocation},
        {"movies", QStandardPaths::MoviesLocation},
        {"pictures", QStandardPaths::PicturesLocation},
        {"download", QStandardPaths::DownloadLocation},
        {"temp", QStandardPaths::TempLocation},
        {"cache", QStandardPaths::CacheLocation},
        {"data", QStandardPaths::AppLocalDataLocation},
        {"applications", QStandardPaths::ApplicationsLocation},
    };
    HxFileSaveDialog dialog;
    const QVariantMap first = dialog.property("standardPaths").toMap();
    // Catches a key that is missing from the table below; the loop alone would not notice an extra
    // one.
    QCOMPARE(first.size(), 11);
    for (const auto &entry : expected)
        QCOMPARE(first.value(entry.first).toString(), QStandardPaths::writableLocation(entry.second));
    QCOMPARE(dialog.property("standardPaths").toMap(), first);
}

QTEST_MAIN(tst_HxScreenshotItems)
#include "tst_hxscreenshotitems.moc"
