// The engine links Qt Widgets, whose header makes qApp a QApplication cast,
// also inside QtTest's mouse helpers; these tests run a QGuiApplication on
// purpose, so qApp is the application it is.
#include <QApplication>
#undef qApp
// QApplication's header is read first, so its include guard keeps a later include from bringing
// the cast back. The define stands above hxwhiteboardtest.h because the inline mouse helpers
// expand the macro where their text is read.
#define qApp (static_cast<QGuiApplication *>(QCoreApplication::instance()))

// The staged module in a window under Xvfb (GL, so graphical effects draw),
// wired as the client's live view wires it, driven with mouse and keys. The
// plugin carries its own copy of the classes, so the test reaches them
// through their properties only, as QML does.
#include "hxwhiteboardtest.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTranslator>

// The values go to the module as plain integers through currentTool, counted from 0 (SelectTool)
// to 8 (TextTool). The order has to match the module's own numbering; a changed order would still
// compile and quietly select another tool.
enum Tool {
    SelectTool,
    PencilTool,
    HighlighterTool,
    EraserTool,
    ArrowTool,
    EllipseTool,
    RectangleTool,
    LineSegmentTool,
    TextTool
};

namespace {

// The aliases on the Window are what C++ reads with property(), since QML ids can't be reached
// from outside. In a binding such as "editView: editView" the right side is the id, which wins
// over the property of the same name. bareToolView is wired to no other view and lies at y 700,
// below the 600 high window, so it neither covers the board nor takes its clicks.
const char *sceneQml = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Whiteboard 1.0
Window {
    width: 800; height: 600; visible: true; color: "white"
    property alias itemView: itemView
    property alias editView: editView
    property alias toolView: toolView
    property alias bareToolView: bareToolView
    HxWhiteboardItemView { id: itemView; anchors.fill: parent; editView: editView; toolView: toolView }
    HxWhiteboardEditView { id: editView; anchors.fill: parent; itemView: itemView; toolView: toolView }
    HxWhiteboardToolView { id: toolView; anchors.fill: parent; itemView: itemView; editView: editView }
    HxWhiteboardToolView { id: bareToolView; width: 800; height: 600; y: 700 }
}
)";

// Searches the QObject tree and returns the first match, or null after a warning. Both tool views
// contain names such as pageNumber, and the tests count on the first match being the wired view.
// Callers that hand the result straight to centreOf need a name that exists.
QQuickItem *child(QObject *root, const char *name)
{
    QQuickItem *item = root->findChild<QQuickItem *>(QLatin1String(name));
    if (!item)
        qWarning() << "no item named" << name;
    return item;
}

// Walks the visual tree depth first and compares the whole text; the starting item itself is not
// tested. The type is checked by class name because QQuickText has no public header. Null means
// not found, which the callers turn into a failure with QVERIFY.
QQuickItem *textIn(QQuickItem *item, const QString &text)
{
    for (QQuickItem *c : item->childItems()) {
        if (c->inherits("QQuickText") && c->property("text").toString() == text)
            return c;
        if (QQuickItem *found = textIn(c, text))
            return found;
    }
    return nullptr;
}

// Repeater delegates are found through the item tree, not the object tree.
QQuickItem *itemIn(QQuickItem *item, const QString &name)
{
    // A child is compared before its own descendants, so the outer of two items with the same name
    // wins.
    for (QQuickItem *c : item->childItems()) {
        if (c->objectName() == name)
            return c;
        if (QQuickItem *found = itemIn(c, name))
            return found;
    }
    return nullptr;
}

// Scene coordinates are the window coordinates that the QTest mouse functions expect. Halves are
// rounded: an item 33 wide at x 10 has its centre at 26.5 and is clicked at 27.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Every test gets a new scene from init() and loses it in cleanup(), so tool, pages and undo
// history start afresh, while the engine and the temporary folder serve the whole run. A test
// sends input to the window, then reads the result back through properties of the views or from
// grabbed pixels. The helpers below use m_scene without a check and are valid only between init()
// and cleanup().
class tst_HxWhiteboardScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rectangleDragShowsItsPicture();
    void toolsWithoutButtonsDrawWhenSetFromOutside();
    void selectionGlows();
    void textToolMakesTextNodes();
    void chineseTextHasAFont();
    void pageBar();
    void toolBarButtons();
    void pickersWriteTheToolsProperties();
    void popupClosesAfterLeaving();
    void onlineDocumentUse();
    void catalogueTranslatesThePageBar();

private:
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_scene.data()); }
    QObject *itemView() const { return m_scene->property("itemView").value<QObject *>(); }
    QObject *toolView() const { return m_scene->property("toolView").value<QObject *>(); }
    // The tool is passed as an int because the module's own enum type is unknown to this program.
    void setTool(Tool tool) { toolView()->setProperty("currentTool", int(tool)); }
    int currentTool() const { return toolView()->property("currentTool").toInt(); }
    QObject *properties(const char *name) const { return toolView()->property(name).value<QObject *>(); }
    int elementCount() const { return itemView()->property("elementCount").toInt(); }
    // The nodes shown on the current page, newest first.
    QList<QObject *> nodes() const
    {
        // The page item is fetched from the model at the current index, with the role given as a
        // number because the model's class is not included here. Another role number in the module
        // would break this lookup at run time, not at compile time.
        auto *model = itemView()->property("layers").value<QAbstractItemModel *>();
        const int index = itemView()->property("currentIndex").toInt();
        auto *page = qobject_cast<QQuickItem *>(model->data(model->index(index, 0), 258).value<QObject *>());
        QList<QObject *> result;
        // childItems() is in stacking order, and prepending reverses it: children A, B and C with
        // B hidden give C, A. Skipping invisible items keeps erased or undone nodes out of the
        // result.
        for (QQuickItem *item : page->childItems()) {
            if (item->isVisible())
                result.prepend(item->property("node").value<QObject *>());
        }
        return result;
    }
    void drag(const QPoint &from, const QPoint &to);
    // Each call renders and reads back the whole window, so a polled comparison sees a new frame
    // every time. The point is used as an image pixel, which equals the window coordinate at a
    // device pixel ratio of 1.
    QColor grabbed(const QPoint &at) const { return window()->grabWindow().pixelColor(at); }

    hxtest::WhiteboardTempFolder m_temp;
    // Owned by the test object through its QObject parent. It is therefore deleted in the base
    // class destructor, after m_scene, whose objects need a living engine.
    QQmlEngine *m_engine = nullptr;
    QScopedPointer<QObject> m_scene;
};

void tst_HxWhiteboardScene::initTestCase()
{
    // One engine for all tests means the module is loaded once. HX_STAGE_DIR has to name the
    // staging folder; if it is unset the path becomes "/imports" and creating the scene fails in
    // init().
    m_engine = new QQmlEngine(this);
    m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
}

void tst_HxWhiteboardScene::init()
{
    QQmlComponent component(m_engine);
    // The URL is only the base for relative names and for messages; no file is read from it.
    component.setData(sceneQml, QUrl(QStringLiteral("file:///scene.qml")));
    m_scene.reset(component.create());
    // create() returns null on a QML error, and the component's message is then the only hint to
    // the cause. A failure in init() makes QtTest skip the test function, so no test runs on a
    // null scene.
    QVERIFY2(m_scene, qPrintable(component.errorString()));
    // Grabbing pixels and moving the focus need a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_HxWhiteboardScene::cleanup()
{
    // QtTest calls this after a failed test too, so a scene left half way never reaches the next
    // one.
    m_scene.reset();
}

void tst_HxWhiteboardScene::drag(const QPoint &from, const QPoint &to)
{
    // The moves go in quarters of the way, multiplied before dividing to keep the precision. From
    // (200, 200) to (360, 300) they are (240, 225), (280, 250), (320, 275) and (360, 300), so the
    // last move already stands at the release point.
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(window(), from + (to - from) * i / 4);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
}

void tst_HxWhiteboardScene::rectangleDragShowsItsPicture()
{
    setTool(RectangleTool);
    properties("rectangleProperties")->setProperty("width", 4);
    drag({200, 200}, {360, 300});
    QCOMPARE(nodes().size(), 1);
    QObject *node = nodes().first();
    QCOMPARE(m_temp.pngFiles().size(), 1);
    const QString file = node->property("bufferUrl").toUrl().toLocalFile();
    QVERIFY(file.startsWith(m_temp.path()));
    const QImage image(file);
    const QRectF box = node->property("outlineHitBox").toRectF();
    // The picture has one pixel per unit of the hit box, which is what lets the next lines turn
    // page positions into image pixels by subtracting the box's corner.
    QCOMPARE(QSizeF(image.size()), box.size());
    QVERIFY(box.contains(QRectF(200, 200, 160, 100)));
    // A point on the middle of the left edge, in image coordinates. With a box starting at (198,
    // 198) it would be (2.5, 52.5), rounded to (3, 53). Adding 80 to x gives the centre of the 160
    // wide rectangle, which has to stay transparent.
    const QPoint edge = (QPointF(200.5, 250.5) - box.topLeft()).toPoint();
    QCOMPARE(image.pixelColor(edge), QColor("#f44336"));
    QCOMPARE(image.pixelColor(edge + QPoint(80, 0)).alpha(), 0);
    // The delegate's Image shows it at the hit box.
    QTRY_COMPARE(grabbed({200, 250}), QColor("#f44336"));
    QCOMPARE(grabbed({280, 250}), QColor(Qt::white));
    QCOMPARE(grabbed({360, 300}), QColor("#f44336"));
}

void tst_HxWhiteboardScene::toolsWithoutButtonsDrawWhenSetFromOutside()
{
    setTool(HighlighterTool);
    drag({100, 100}, {300, 160});
    setTool(ArrowTool);
    drag({100, 300}, {300, 360});
    QCOMPARE(nodes().size(), 2);
    // The highlighter was drawn first and is at index 1, as nodes() lists the newest first. Types
    // are compared by class name because the plugin's classes can't be cast to here.
    QCOMPARE(QByteArray(nodes().at(1)->metaObject()->className()), QByteArray("HxWhiteboardHighlighterNode"));
    QCOMPARE(QByteArray(nodes().at(0)->metaObject()->className()), QByteArray("HxWhiteboardArrowNode"));
}

void tst_HxWhiteboardScene::selectionGlows()
{
    setTool(RectangleTool);
    drag({200, 200}, {360, 300});
    // Seven pixels right of the edge at x 200, clear of the stroke. It has to be white before the
    // selection, or the later colour would prove nothing about the glow.
    const QPoint inside(207, 250);
    QTRY_COMPARE(grabbed({200, 250}), QColor("#f44336"));
    QCOMPARE(grabbed(inside), QColor(Qt::white));
    setTool(SelectTool);
    // The selection frame from (100, 100) to (250, 250) covers only a corner of the rectangle, so
    // touching is enough to select. The count is read before the release because the selection
    // already follows the drag.
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, {100, 100});
    QTest::mouseMove(window(), {250, 250});
    QCOMPARE(itemView()->property("selectedEdit").value<QObject *>()->property("count").toInt(), 1);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, {250, 250});
    QVERIFY(nodes().first()->property("selected").toBool());
    // The glow's cyan spreads from the stroke into the white inside.
    QTRY_VERIFY2(grabbed(inside).red() < 240 && grabbed(inside).blue() > grabbed(inside).red(),
                 qPrintable(grabbed(inside).name()));
}

void tst_HxWhiteboardScene::textToolMakesTextNodes()
{
    QQuickItem *box = child(m_scene.data(), "textBox");
    QQuickItem *edit = child(m_scene.data(), "textEdit");
    QVERIFY(box && edit);
    setTool(TextTool);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {300, 300});
    QTRY_VERIFY(box->isVisible());
    // The box lies 12 pixels left of and above the click, so that the text inside starts at the
    // clicked point: 300 - 12 = 288 here, while the node's rect begins at (300, 300).
    QCOMPARE(box->position(), QPointF(288, 288));
    // Key events go to the window's focus item, so typing has to wait until the edit has the
    // focus.
    QTRY_VERIFY(edit->hasActiveFocus());
    for (char c : {'H', 'i'})
        QTest::keyClick(window(), c);
    QCOMPARE(edit->property("text").toString(), QStringLiteral("Hi"));
    // A click elsewhere does two things: it turns the typed text into a node, then moves the
    // emptied box to the new point, (100 - 12, 450 - 12).
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {100, 450});
    QCOMPARE(nodes().size(), 1);
    QObject *text = nodes().first();
    QCOMPARE(text->property("text").toString(), QStringLiteral("Hi"));
    QCOMPARE(text->property("rect").toRect().topLeft(), QPoint(300, 300));
    QCOMPARE(box->position(), QPointF(88, 438));
    QCOMPARE(edit->property("text").toString(), QString());

    // An empty box gives nothing when the tool changes; typed text does.
    setTool(PencilTool);
    QVERIFY(!box->isVisible());
    QCOMPARE(nodes().size(), 1);
    setTool(TextTool);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {500, 100});
    QTRY_VERIFY(edit->hasActiveFocus());
    for (char c : {'o', 'k'})
        QTest::keyClick(window(), c);
    setTool(SelectTool);
    QCOMPARE(nodes().size(), 2);
    QCOMPARE(nodes().first()->property("rect").toRect().topLeft(), QPoint(500, 100));
}

void tst_HxWhiteboardScene::chineseTextHasAFont()
{
    // QFontInfo reports the font that was really matched, whereas QFont::family() would just
    // repeat the requested name. The test therefore depends on the system's font substitution.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Microsoft YaHei"))).family(),
             QStringLiteral("WenQuanYi Micro Hei"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Microsoft YaHei Light"))).family(),
             QStringLiteral("WenQuanYi Micro Hei"));
    QFontMetrics metrics(QFont(QStringLiteral("Microsoft YaHei")));
    QVERIFY(metrics.inFont(QChar(0x677f))); // 板
}

void tst_HxWhiteboardScene::pageBar()
{
    QQuickItem *number = child(m_scene.data(), "pageNumber");
    // The label is currentIndex + 1 over count. Adding a page also moves to it, hence 2/2 at once,
    // and one step back gives 1/2.
    QCOMPARE(number->property("text").toString(), QStringLiteral("1/1"));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      centreOf(child(m_scene.data(), "addPageCell")));
    QCOMPARE(itemView()->property("count").toInt(), 2);
    QCOMPARE(number->property("text").toString(), QStringLiteral("2/2"));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      centreOf(child(m_scene.data(), "previousPageCell")));
    QCOMPARE(number->property("text").toString(), QStringLiteral("1/2"));
    // A second step back on the first page has to leave the index at 0.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      centreOf(child(m_scene.data(), "previousPageCell")));
    QCOMPARE(itemView()->property("currentIndex").toInt(), 0);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      centreOf(child(m_scene.data(), "nextPageCell")));
    QCOMPARE(itemView()->property("currentIndex").toInt(), 1);
    // The string form of the signal is needed because the view's class is not known at compile
    // time.
    QSignalSpy closed(toolView(), SIGNAL(close()));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(child(m_scene.data(), "closeCell")));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(elementCount(), 0);

    auto *bare = m_scene->property("bareToolView").value<QObject *>();
    QQuickItem *bareNumber = nullptr;
    for (QQuickItem *item : bare->findChildren<QQuickItem *>(QStringLiteral("pageNumber")))
        bareNumber = item;
    // Without an item view there is no page to count, and the three history buttons stay disabled.
    QCOMPARE(bareNumber->property("text").toString(), QStringLiteral("0/0"));
    for (const char *name : {"undoButton", "redoButton", "clearButton"})
        QVERIFY(!bare->findChild<QQuickItem *>(QLatin1String(name))->isEnabled());
}

void tst_HxWhiteboardScene::toolBarButtons()
{
    QQuickItem *undo = child(m_scene.data(), "undoButton");
    QQuickItem *redo = child(m_scene.data(), "redoButton");
    QQuickItem *clear = child(m_scene.data(), "clearButton");
    // The buttons follow the page: all off when it is empty, undo and clear on after a drawing,
    // redo on and clear off once the drawing is undone.
    QVERIFY(!undo->isEnabled() && !redo->isEnabled() && !clear->isEnabled());
    setTool(EllipseTool);
    drag({200, 200}, {300, 300});
    QVERIFY(undo->isEnabled() && !redo->isEnabled() && clear->isEnabled());
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(undo));
    QCOMPARE(elementCount(), 0);
    QVERIFY(redo->isEnabled() && !clear->isEnabled());
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(redo));
    QCOMPARE(elementCount(), 1);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(clear));
    QCOMPARE(elementCount(), 0);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      centreOf(child(m_scene.data(), "rectangleButton")));
    QCOMPARE(currentTool(), int(RectangleTool));
}

void tst_HxWhiteboardScene::pickersWriteTheToolsProperties()
{
    QQuickItem *pencil = child(m_scene.data(), "pencilButton");
    // Hovering alone opens the popup; no button is pressed. It opens through the event loop, so
    // the test polls for "opened" before it looks for the pickers.
    QTest::mouseMove(window(), centreOf(pencil));
    QObject *popup = pencil->property("popup").value<QObject *>();
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem *content = popup->property("contentItem").value<QQuickItem *>();
    QQuickItem *widest = itemIn(content, QStringLiteral("width2"));
    QQuickItem *blue = itemIn(content, QStringLiteral("color2"));
    QVERIFY(widest && blue);
    QTest::mouseMove(window(), centreOf(widest));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(widest));
    QCOMPARE(properties("pencilProperties")->property("width").toDouble(), 8.0);
    QCOMPARE(currentTool(), int(PencilTool));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(blue));
    QCOMPARE(properties("pencilProperties")->property("color").value<QColor>(), QColor("#03a9f4"));
    QVERIFY(blue->property("checked").toBool());

    // The text tool's pickers set the font size.
    QQuickItem *text = child(m_scene.data(), "textButton");
    QTest::mouseMove(window(), centreOf(text));
    QObject *textPopup = text->property("popup").value<QObject *>();
    QTRY_VERIFY(textPopup->property("opened").toBool());
    // Moving on to another button has to close the first popup, so that the two don't lie over
    // each other.
    QTRY_VERIFY(!popup->property("visible").toBool());
    QQuickItem *largest = itemIn(textPopup->property("contentItem").value<QQuickItem *>(), "fontSize2");
    QVERIFY(largest);
    QTest::mouseMove(window(), centreOf(largest));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(largest));
    // For text the property named "width" carries the font size. The tool changes as well,
    // although only the size picker was clicked and not the button.
    QCOMPARE(properties("textProperties")->property("width").toDouble(), 32.0);
    QCOMPARE(currentTool(), int(TextTool));
}

void tst_HxWhiteboardScene::popupClosesAfterLeaving()
{
    QQuickItem *eraser = child(m_scene.data(), "eraserButton");
    QTest::mouseMove(window(), centreOf(eraser));
    QObject *popup = eraser->property("popup").value<QObject *>();
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(popup->property("width").toInt(), 88);
    QObject *timer = eraser->findChild<QObject *>(QStringLiteral("closeTimer"));
    QCOMPARE(timer->property("interval").toInt(), 375);
    // Started before the move that starts the timer: a slow move cannot eat
    // into the measured delay.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseMove(window(), {400, 400});
    QVERIFY(timer->property("running").toBool());
    QTRY_VERIFY(!popup->property("visible").toBool());
    // The bound is 75 ms below the 375 ms interval to allow for timer granularity. There is no
    // tight upper bound, so a slow machine does not fail here; only the QTRY timeout limits the
    // wait.
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
}

void tst_HxWhiteboardScene::onlineDocumentUse()
{
    QObject *tools = toolView();
    tools->setProperty("layerToolVisible", false);
    QVERIFY(!child(m_scene.data(), "pageBar")->isVisible());
    QSignalSpy wheel(tools, SIGNAL(wheel(QVariant)));
    const QPoint at(400, 400);
    // The event is built by hand and sent directly, so it is delivered before sendEvent returns
    // and the spy can be read at once. An angle delta of 120 is one notch of a common mouse wheel.
    QWheelEvent event(at, window()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window(), &event);
    QCOMPARE(wheel.count(), 1);
    QCOMPARE(wheel.first().first().value<QObject *>()->property("angleDelta").toPoint(), QPoint(0, 120));
}

void tst_HxWhiteboardScene::catalogueTranslatesThePageBar()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/HxWhiteboard_zh.qm")));
    // Asking the catalogue directly separates a wrong or outdated .qm file from bindings that fail
    // to update.
    QCOMPARE(translator.translate("HxWhiteboardToolView", "already the last"),
             QStringLiteral("已经是最后一页"));
    QGuiApplication::installTranslator(&translator);
    // Installing a translator does not re-evaluate the qsTr() bindings of a scene that already
    // exists; retranslate() does.
    m_engine->retranslate();
    QVERIFY(textIn(child(m_scene.data(), "addPageCell"), QStringLiteral("加页")));
    QVERIFY(textIn(child(m_scene.data(), "closeCell"), QStringLiteral("关闭白板")));
    // The translator is a local object, and later scenes have to see the source texts again.
    QGuiApplication::removeTranslator(&translator);
}

HXTEST_GUI_MAIN(tst_HxWhiteboardScene)
#include "tst_hxwhiteboardscene.moc"
