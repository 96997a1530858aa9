// The plugin as the client uses it: loaded by path, asked for one dialog,
// driven through its two slots, its decisions read from the window title.
// Under a private Xvfb without a window manager; the test opens windows of
// known places and moves the pointer with xdotool. Without a compositor the
// overlay is not see-through, so the test reads titles and geometries.
#include "xdesktop.h"

#include <qxtglobalshortcut.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPluginLoader>
#include <QPushButton>
#include <QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

using namespace xdesktop;

namespace {

// The stage directory comes from the environment. When the variable is unset, the path begins at
// the root directory, and a failed load is reported by initTestCase with the loader's own message.
QString pluginPath()
{
    return qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/libHxDesktopSharePlugin.so");
}

// Opens a window for the area selection to snap to. Being frameless, it covers just the rectangle
// asked for, so the expected areas can be computed from it. The window closes when the returned
// pointer is destroyed.
std::unique_ptr<QWidget> openWindow(const QRect &geometry)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setGeometry(geometry);
    window->show();
    return window;
}

// One share: a fresh dialog from the plugin and the titles it set.
class Share
{
public:
    // Connects before any slot runs, so the first title is recorded too. The lambda holds `this`,
    // so a Share must stay where it was built for as long as its dialog lives.
    explicit Share(QDesignerCustomWidgetInterface *factory)
        : dialog(factory->createWidget(nullptr))
    {
        QObject::connect(dialog.get(), &QWidget::windowTitleChanged,
                         [this](const QString &title) { titles << title; });
    }
    // Searches the whole object tree below the dialog by object name. The result is null when no
    // child has both the name and the type. Chooser, toolbar and clock are reached this way too,
    // although they are windows of their own.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    QDialog *chooser() const { return child<QDialog>("startDialog"); }
    QWidget *toolBar() const { return child("toolBar"); }
    QWidget *clock() const { return child("clockDialog"); }
    // Calls the slot by name, since the test knows the dialog only as a QWidget. False means that
    // the slot could not be called or that the chooser did not appear in time; the wait matters
    // because the clicks that follow need a window on the screen.
    bool showChooser() const
    {
        return QMetaObject::invokeMethod(dialog.get(), "slotShowDialog")
            && QTest::qWaitForWindowExposed(chooser());
    }
    // Clicks the row with the real pointer rather than setting the current row. The item's
    // rectangle is in viewport coordinates, hence the mapping through the viewport and not the
    // list. Row 0 is the whole desktop, row 1 an area.
    bool chooseMode(int row) const
    {
        auto *list = child<QListWidget>("modeList");
        const QRect item = list->visualItemRect(list->item(row));
        return clickAt(list->viewport()->mapToGlobal(item.center()));
    }
    bool confirm() const { return clickOn(child("confirmButton")); }
    // Brings a share to the point where the overlay is up and no area is chosen yet. The steps
    // depend on each other, and the chain stops at the first that fails.
    bool startArea() const
    {
        return showChooser() && chooseMode(1) && confirm() && QTest::qWaitForWindowExposed(dialog.get());
    }
    // Asks for hidden windows, not deleted ones: the four objects must still exist when this is
    // called.
    bool allClosed() const
    {
        return !dialog->isVisible() && !chooser()->isVisible() && !toolBar()->isVisible()
            && !clock()->isVisible();
    }

    // Made without a parent, so Share owns it, and the end of a test deletes it together with its
    // child windows.
    std::unique_ptr<QWidget> dialog;
    // Every title set since the dialog was made, oldest first. Tests compare the whole list, so an
    // extra or repeated decision fails them as surely as a missing one.
    QStringList titles;
};

} // namespace

// The loader, the factory and the four target windows are set up once and shared by all tests;
// each test then makes its own Share. The order of the slots matters for pluginMembers, which
// expects a plugin that nobody has initialised yet.
class tst_DesktopShareTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pluginMembers();
    void desktopShareCountsDownThenStopsOnEscape();
    void areaSelection_data();
    void areaSelection();
    void releaseOverNothingFixesNothing();
    void areaStartAndStop();
    void fixedAreaResizesAndMovesWithItsToolBar();
    void escapeHeldByAnotherProgram();
    void toolBarCancel();
    void rightClickCancels();
    void closingTheChooserSetsNoTitle();
    void escapeWhileChoosing();
    void escapeWhileTheOverlayIsSetUp();
    void twoSharesInARow();

private:
    QPluginLoader m_loader;
    // Points into the object the loader holds, so it is not deleted here.
    QDesignerCustomWidgetInterface *m_factory = nullptr;
    // Stay open for the whole run. The tests refer to them by place: (350, 250) lies in the first
    // two, (150, 150) in the first alone and (1000, 300) in none.
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

// QtTest calls this slot before the others, and a failure here keeps them from running without a
// factory.
void tst_DesktopShareTitles::initTestCase()
{
    m_loader.setFileName(pluginPath());
    QVERIFY2(m_loader.load(), qPrintable(m_loader.errorString()));
    QObject *root = m_loader.instance();
    QVERIFY(root);
    // qt_metacast returns a void pointer already adjusted to the interface part of the object, so
    // a static_cast is enough. A plugin that does not answer to this name gives null, which the
    // next line catches.
    m_factory = static_cast<QDesignerCustomWidgetInterface *>(
        root->qt_metacast("org.qt-project.QDesignerCustomWidgetInterface"));
    QVERIFY(m_factory);
    // Two overlapping windows, the second above; two at the screen's edges.
    for (const QRect &place : {QRect(100, 100, 400, 300), QRect(300, 200, 400, 300),
                               QRect(1080, 600, 200, 200), QRect(0, 0, 200, 150)})
        m_windows.push_back(openWindow(place));
    for (const auto &window : m_windows)
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The first two windows overlap from (300, 200) to (499, 399). Raising the second makes it the
    // one that a click there has to find.
    m_windows[1]->raise();
}

void tst_DesktopShareTitles::pluginMembers()
{
    QObject *root = m_loader.instance();
    QCOMPARE(root->metaObject()->className(), "HxDesktopSharePlugin");
    QCOMPARE(m_loader.metaData().value("IID").toString(),
             QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetInterface"));
    QCOMPARE(root->qt_metacast("HxDesktopSharePlugin"), static_cast<void *>(root));
    // The class name and the interface id must both lead to the same interface pointer.
    QCOMPARE(root->qt_metacast("QDesignerCustomWidgetInterface"), static_cast<void *>(m_factory));
    QCOMPARE(QPluginLoader(pluginPath()).instance(), root); // one per process

    QDesignerCustomWidgetInterface *f = m_factory;
    for (const QString &text : {f->name(), f->group(), f->toolTip(), f->whatsThis(), f->includeFile(),
                                f->domXml(), f->codeTemplate()})
        QVERIFY(text.isEmpty());
    QVERIFY(f->icon().isNull());
    QVERIFY(!f->isContainer());
    // Holds only before the first initialize(). The object is shared by the whole process, so
    // after this test the plugin stays initialised for those that follow; run one by one, they
    // work without it.
    QVERIFY(!f->isInitialized());
    f->initialize(nullptr);
    QVERIFY(f->isInitialized());

    std::unique_ptr<QWidget> dialog(f->createWidget(nullptr));
    QCOMPARE(dialog->metaObject()->className(), "HxMainDialog");
    QVERIFY(dialog->inherits("QDialog"));
    QVERIFY(!dialog->parent());
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->windowTitle().isEmpty());
    QVERIFY(dialog->metaObject()->indexOfSlot("slotShowDialog()") >= 0);
    QVERIFY(dialog->metaObject()->indexOfSlot("slotNetworkStatusChanged(bool)") >= 0);
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowStaysOnTopHint));
    // Masked and compared as a whole, because Tool shares its bits with Dialog and Popup, and a
    // look at single bits could take one for another.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
}

// Follows a desktop share from the chooser through the countdown to the end by Escape, then checks
// that the key is given back. The expected places assume a screen of 1280 by 800.
void tst_DesktopShareTitles::desktopShareCountsDownThenStopsOnEscape()
{
    Share share(m_factory);
    QVERIFY(share.showChooser());
    QVERIFY(share.confirm()); // the desktop is the chooser's first choice
    QTRY_COMPARE(share.titles, QStringList({"Select"}));
    // Started only once "Select" has been seen, so the time measured may fall a little short of
    // the countdown itself. The limits of 2500 and 4500 ms leave room for that and for the
    // polling.
    QElapsedTimer countdown;
    countdown.start();
    QTRY_COMPARE(geometryOf(share.dialog->winId()), QRect(0, 0, 1280, 800));
    // Centred along the top: (1280 - 406) / 2 = 437, two pixels down.
    QTRY_COMPARE(geometryOf(share.toolBar()->winId()), QRect((1280 - 406) / 2, 2, 406, 56));
    // Centred on the screen: (1280 - 260) / 2 = 510 and (800 - 260) / 2 = 270.
    QTRY_COMPARE(geometryOf(share.clock()->winId()), QRect(510, 270, 260, 260));
    QVERIFY(share.child("stopButton")->isVisible());
    QVERIFY(!share.child("cancelButton")->isVisible() && !share.child("startButton")->isVisible());
    QCOMPARE(share.child<QLabel>("textLabel")->text(), QStringLiteral("prepare to share"));

    QTRY_COMPARE_WITH_TIMEOUT(share.titles, QStringList({"Select", "Start"}), 6000);
    QVERIFY2(countdown.elapsed() >= 2500 && countdown.elapsed() < 4500,
             qPrintable(QString::number(countdown.elapsed())));
    QVERIFY(!share.clock()->isVisible());
    // Only the end of the rich text is compared, which leaves its styling free. It must be read
    // within the first second, before the clock moves on.
    QVERIFY(share.child<QLabel>("textLabel")->text().contains(QLatin1String(">00:00:00</span>")));
    // The bar is opaque: white inside its grey rim, the stop button orange.
    const QColor white(Qt::white), orange(255, 137, 95);
    // Ten pixels in from the left end of the bar and halfway down its height of 56, clear of the
    // rim. Polled, since a window can be mapped before it is painted.
    QTRY_VERIFY(near(screenPixel(QPoint(437 + 10, 2 + 28)), white));
    const QWidget *stop = share.child("stopButton");
    QTRY_VERIFY(near(screenPixel(stop->mapToGlobal(QPoint(stop->width() / 2, 4))), orange)); // above its text

    OtherClient other;
    // X gives a key grab to one client at a time, so a refused grab shows that the share holds
    // Escape.
    QVERIFY(!other.grabEscape()); // held by the share
    QVERIFY(key("Escape"));
    QTRY_COMPARE(share.titles, QStringList({"Select", "Start", "Stop"}));
    QTRY_VERIFY(share.allClosed());
    // The closed dialog lives on until the client deletes it; the key is
    // free for others meanwhile, and their presses do not reach the dialog.
    QTRY_VERIFY(other.grabEscape());
    QVERIFY(key("Escape"));
    QTRY_VERIFY(other.sawEscape());
    // Leaves time for a stray fourth title to arrive before the list is compared again.
    QTest::qWait(200);
    QCOMPARE(share.titles, QStringList({"Select", "Start", "Stop"}));
}

// The area is the window or the drag widened by 4 on each side and cut at the screen. The toolbar,
// 406 by 56, goes 8 below it with right edges aligned: for the first row x is 296 + 408 - 406 =
// 298 and y is 196 + 308 + 8 = 512. The later rows take away the room for this, one side at a
// time.
void tst_DesktopShareTitles::areaSelection_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("dialog");
    QTest::addColumn<QPoint>("toolBar");
    // A click snaps to the topmost window under the pointer, widened by 4.
    QTest::newRow("topmost of two") << QPoint(350, 250) << QPoint(350, 250) << QRect(296, 196, 408, 308)
                                    << QPoint(298, 512);
    QTest::newRow("lower one alone") << QPoint(150, 150) << QPoint(150, 150) << QRect(96, 96, 408, 308)
                                     << QPoint(98, 412);
    // Widening gives 208 by 208 from (1076, 596), cut to 204 by 204 at the screen's edge. Below is
    // no room, so the toolbar sits 8 above: 596 - 8 - 56 = 532.
    QTest::newRow("at right and bottom edges, toolbar above")
        << QPoint(1100, 700) << QPoint(1100, 700) << QRect(1076, 596, 204, 204) << QPoint(874, 532);
    // Aligned on the right, the toolbar would start at 204 - 406, off the screen, so it takes the
    // area's left edge instead.
    QTest::newRow("at left and top edges, toolbar left below")
        << QPoint(50, 50) << QPoint(50, 50) << QRect(0, 0, 204, 154) << QPoint(0, 162);
    // A drag under 9 pixels on both axes keeps the snapped window.
    QTest::newRow("short drag") << QPoint(350, 250) << QPoint(358, 258) << QRect(296, 196, 408, 308)
                                << QPoint(298, 512);
    // The span is the difference of the two points, 200 by 100, plus 4 on each side: 208 by 108.
    QTest::newRow("drag, toolbar below right")
        << QPoint(800, 450) << QPoint(1000, 550) << QRect(796, 446, 208, 108) << QPoint(598, 562);
    // 9 on one axis is a drag: it replaces the window under the pointer; the
    // area keeps its minimum size of 18 by 18.
    QTest::newRow("drag of 9 on one axis")
        << QPoint(350, 250) << QPoint(359, 252) << QRect(346, 246, 18, 18) << QPoint(346, 272);
    QTest::newRow("toolbar above right")
        << QPoint(700, 700) << QPoint(900, 780) << QRect(696, 696, 208, 88) << QPoint(498, 632);
    QTest::newRow("toolbar above left")
        << QPoint(20, 700) << QPoint(120, 780) << QRect(16, 696, 108, 88) << QPoint(16, 632);
    // The area leaves room neither below nor above, so the toolbar moves inside, 8 under the
    // area's top: 16 + 8 = 24. The right edges still align at 1204.
    QTest::newRow("toolbar inside right")
        << QPoint(100, 20) << QPoint(1200, 790) << QRect(96, 16, 1108, 778) << QPoint(798, 24);
    QTest::newRow("toolbar inside left")
        << QPoint(20, 20) << QPoint(300, 790) << QRect(16, 16, 288, 778) << QPoint(16, 24);
    // Drawn from bottom right to top left, so the corners have to be put in order first; the
    // widening past 0 is cut off.
    QTest::newRow("dragged to the corner")
        << QPoint(200, 150) << QPoint(0, 0) << QRect(0, 0, 204, 154) << QPoint(0, 162);
}

// Runs one row: opens the overlay, clicks or drags, and compares what the X server reports for the
// area and its toolbar. The title must still be "Select" alone, because fixing an area does not
// start the share.
void tst_DesktopShareTitles::areaSelection()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, dialog);
    QFETCH(QPoint, toolBar);
    Share share(m_factory);
    QVERIFY(share.startArea());
    // The overlay has to cover the screen before the pointer is used, or the press could land on a
    // window below it.
    QTRY_COMPARE(geometryOf(share.dialog->winId()), QRect(0, 0, 1280, 800));
    QVERIFY(moveTo(from + QPoint(3, 3)));
    // Equal points stand for a plain click, which snaps to a window; different ones for a drag,
    // short or long.
    if (from == to)
        QVERIFY(clickAt(from));
    else
        QVERIFY(moveTo(from) && drag(from, to));
    QTRY_COMPARE(geometryOf(share.dialog->winId()), dialog);
    QTRY_COMPARE(geometryOf(share.toolBar()->winId()), QRect(toolBar, QSize(406, 56)));
    QVERIFY(share.child("cancelButton")->isVisible() && share.child("startButton")->isVisible());
    QCOMPARE(share.titles, QStringList({"Select"}));
}

// A click on the bare desktop must leave the overlay full size and still selecting. The drag
// afterwards proves it: the same overlay accepts an area on the second try.
void tst_DesktopShareTitles::releaseOverNothingFixesNothing()
{
    Share share(m_factory);
    QVERIFY(share.startArea());
    QVERIFY(moveTo(QPoint(1002, 302)) && clickAt(QPoint(1000, 300))); // no window there
    // Time for a wrongly fixed area or toolbar to appear.
    QTest::qWait(300);
    QCOMPARE(geometryOf(share.dialog->winId()), QRect(0, 0, 1280, 800));
    QVERIFY(!share.toolBar()->isVisible());
    QVERIFY(moveTo(QPoint(800, 450)) && drag(QPoint(800, 450), QPoint(1000, 550)));
    QTRY_COMPARE(geometryOf(share.dialog->winId()), QRect(796, 446, 208, 108));
    QCOMPARE(share.titles, QStringList({"Select"}));
}

void tst_DesktopShareTitles::areaStartAndStop()
{
    Share share(m_factory);
    QVERIFY(share.startArea());
    QVERIFY(moveTo(QPoint(352, 252)) && clickAt(QPoint(350, 250)));
    QTRY_VERIFY(share.toolBar()->isVisible());
    QTRY_COMPARE(geometryOf(share.dialog->winId()), QRect(296, 196, 408, 308));
    QVERIFY(clickOn(share.child("startButton")));
    // Centred on the area, not on the screen: 296 + 74 = 370 and 196 + 24 = 220.
    QTRY_COMPARE(geometryOf(share.clock()->winId()),
                 QRect(296 + (408 - 260) / 2, 196 + (308 - 260) / 2, 260, 260));
    QCOMPARE(share.child<QLabel>("textLabel")->text(), QStringLiteral("prepare to share"));
    QTRY_COMPARE_WITH_TIMEOUT(share.titles, QStringList({"Select", "Start"}), 6000);
    // The stop button takes over from the start button, so it is waited for before its place is
    // used for a click.
    QTRY_VERIFY(share.child("stopButton")->isVisible());
    QVERIFY(clickOn(share.child("stopButton")));
    QTRY_COMPARE(share.titles, QStringList({"Select", "Start", "Stop"}));
    QTRY_VERIFY(share.allClosed());
}

void tst_DesktopShareTitles::fixedAreaResizesAndMovesWithItsToolBar()
{
    Share share(m_factory);
    QVERIFY(share.startArea());
    QVERIFY(moveTo(QPoint(352, 252)) && clickAt(QPoint(350, 250)));
    QTRY_COMPARE(geometryOf(share.dialog->winId()), QRect(296, 196, 408, 308));
    QTRY_COMPARE(geometryOf(share.toolBar()->winId()), QRect(298, 512, 406, 56));
    // The frame's handles are opaque orange even without a compositor.
    const QColor orange(0xff, 0x89, 0x5f);
    // Points 4 pixels in from the frame's edge: the top left corner, the middle of the top (204 is
    // half of 408) and the bottom right corner, where 403 and 303 are the mirror of 4.
    QTRY_VERIFY(near(screenPixel(QPoint(296 + 4, 196 + 4)), orange));
    QTRY_VERIFY(near(screenPixel(QPoint(296 + 204, 196 + 4)), orange));
    QTRY_VERIFY(near(screenPixel(QPoint(296 + 403, 196 + 303)), orange));
    // The area's border resizes it; the toolbar keeps to its bottom right.
    QVERIFY(moveTo(QPoint(701, 351)) && drag(QPoint(700, 350), QPoint(750, 350)));
    QTRY_COMPARE(geometryOf(share.dialog->winId()), QRect(296, 196, 458, 308));
    QTRY_COMPARE(geometryOf(share.toolBar()->winId()), QRect(348, 512, 406, 56));
    // Dragging the toolbar by its text carries the area along.
    QVERIFY(moveTo(QPoint(381, 541)) && drag(QPoint(380, 540), QPoint(480, 560)));
    QTRY_COMPARE(geometryOf(share.dialog->winId()), QRect(396, 216, 458, 308));
    QTRY_COMPARE(geometryOf(share.toolBar()->winId()), QRect(448, 532, 406, 56));
    QCOMPARE(share.titles, QStringList({"Select"}));
}

// The other client takes Escape first, so the share cannot have it. It must warn and go on with
// the chooser open, and the key press belongs to the other client alone.
void tst_DesktopShareTitles::escapeHeldByAnotherProgram()
{
    OtherClient other;
    QVERIFY(other.grabEscape());
    // Has to be announced before the warning is printed. QtTest also fails the test if the message
    // never comes, so this line checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, "Escape is not taken from the desktop: it cannot end the share");
    Share share(m_factory);
    QVERIFY(share.showChooser());
    QVERIFY(key("Escape"));
    QTRY_VERIFY(other.sawEscape());
    QTest::qWait(200);
    QVERIFY(share.titles.isEmpty());
    QVERIFY(share.chooser()->isVisible());
}

void tst_DesktopShareTitles::toolBarCancel()
{
    Share share(m_factory);
    QVERIFY(share.startArea());
    QVERIFY(moveTo(QPoint(152, 152)) && clickAt(QPoint(150, 150)));
    QTRY_VERIFY(share.toolBar()->isVisible());
    // Visible for Qt does not yet mean placed by the X server; the click needs the button's real
    // position.
    QTRY_VERIFY(geometryOf(share.toolBar()->winId()).isValid());
    QVERIFY(clickOn(share.child("cancelButton")));
    QTRY_COMPARE(share.titles, QStringList({"Select", "Cancel"}));
    QTRY_VERIFY(share.allClosed());
}

// Cancels while the overlay still covers the screen and no area is fixed. Button 3 is the right
// one in X.
void tst_DesktopShareTitles::rightClickCancels()
{
    Share share(m_factory);
    QVERIFY(share.startArea());
    QVERIFY(moveTo(QPoint(600, 400)) && clickAt(QPoint(602, 402), 3));
    QTRY_COMPARE(share.titles, QStringList({"Select", "Cancel"}));
    QTRY_VERIFY(share.allClosed());
}

// Closing the chooser is no decision, so the list of titles stays empty, yet Escape must be
// released as after any other end. The refused grab at first shows that the key was held while the
// chooser was open.
void tst_DesktopShareTitles::closingTheChooserSetsNoTitle()
{
    Share share(m_factory);
    QVERIFY(share.showChooser());
    OtherClient other;
    QVERIFY(!other.grabEscape());
    QVERIFY(clickOn(share.child("closeButton")));
    QTRY_VERIFY(share.allClosed());
    QTRY_VERIFY(other.grabEscape());
    QVERIFY(key("Escape"));
    QTRY_VERIFY(other.sawEscape());
    QTest::qWait(200);
    QVERIFY(share.titles.isEmpty());
}

// A mode is picked but not confirmed, so "Cancel" comes without a "Select" before it.
void tst_DesktopShareTitles::escapeWhileChoosing()
{
    Share share(m_factory);
    QVERIFY(share.showChooser());
    QVERIFY(share.chooseMode(1));
    QVERIFY(key("Escape"));
    QTRY_COMPARE(share.titles, QStringList({"Cancel"}));
    QTRY_VERIFY(share.allClosed());
}

void tst_DesktopShareTitles::escapeWhileTheOverlayIsSetUp()
{
    // Escape lands while the dialog lets the event loop run between
    // "Select" and showing the overlay: nothing may appear afterwards.
    Share share(m_factory);
    // The shortcut is reached as a child of the dialog and fired directly, since a key press
    // through the X server could not be timed to fall into so short a gap.
    auto *escape = share.dialog->findChild<QxtGlobalShortcut *>();
    QVERIFY(escape);
    QObject::connect(share.dialog.get(), &QWidget::windowTitleChanged, escape,
                     [escape](const QString &title) {
                         // The zero timer fires on the next pass of the event loop, after the code
                         // that set the title has gone on, and not in the middle of the title
                         // change.
                         if (title == QLatin1String("Select"))
                             QTimer::singleShot(0, escape, [escape] { Q_EMIT escape->activated(); });
                     });
    QVERIFY(share.showChooser());
    QVERIFY(share.confirm());
    QTRY_COMPARE(share.titles, QStringList({"Select", "Cancel"}));
    QVERIFY(share.allClosed());
    // Checked once at once and once after a pause, because an overlay shown late would slip past
    // the first look.
    QTest::qWait(300);
    QVERIFY(share.allClosed());
    QVERIFY(!geometryOf(share.dialog->winId()).isValid());
}

// The Share lives inside the loop, so the first dialog is deleted, and its hold on Escape gone,
// before the second one needs the key.
void tst_DesktopShareTitles::twoSharesInARow()
{
    // Each share has a dialog of its own, so the same decision twice is
    // still a change of title the client sees.
    for (int round = 0; round < 2; ++round) {
        Share share(m_factory);
        QVERIFY(share.showChooser());
        QVERIFY(key("Escape"));
        QTRY_COMPARE(share.titles, QStringList({"Cancel"}));
    }
}

QTEST_MAIN(tst_DesktopShareTitles)
#include "tst_desktopshare_titles.moc"
