// The engine links Qt Widgets, whose header makes qApp a QApplication cast,
// also inside QtTest's mouse helpers; these tests run a QGuiApplication on
// purpose, so qApp is the application it is.
#include <QApplication>
#undef qApp
// Checks the whiteboard's views and edit layers by what they leave on the pages. A single engine
// serves the whole run, while init() builds a fresh QML scene for each test and cleanup() destroys
// it, so pointers taken from the scene are good within one test. Mouse events go to the window,
// land on the layer whose number equals the tool view's current tool, and the resulting nodes are
// read back from the item view's current page. Tests that need no mouse build their own item view
// or tool view instead.
#define qApp (static_cast<QGuiApplication *>(QCoreApplication::instance()))

// Pages, tool state and drawing tools, driven through a window's mouse
// events on the offscreen platform, with the types registered in-process.
#include "hxwhiteboardeditlayers.h"
#include "hxwhiteboardeditviewbase.h"
#include "hxwhiteboarditemviewbase.h"
#include "hxwhiteboardnodeview.h"
#include "hxwhiteboardpagefixture.h"
#include "hxwhiteboardproperties.h"
#include "hxwhiteboardregistration.h"
#include "hxwhiteboardtest.h"
#include "hxwhiteboardtoolviewbase.h"

#include "hxwhiteboardarrownode.h"
#include "hxwhiteboardellipsenode.h"
#include "hxwhiteboardlinesegmentnode.h"
#include "hxwhiteboardpencilnode.h"

#include "hxwhiteboardselectededit.h"

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>

using Tool = HxWhiteboardToolViewBase::Tool;

namespace {

// The edit layers lie over each other in the same area, and the visible bindings leave just the
// current tool's layer to take the mouse. Each objectName is the tool's number as text, which
// layer() searches for, so a name and its visible test must change together. The aliases make the
// three inner views readable as properties of the window. Without the delegate, appended nodes
// would be dropped.
const char *sceneQml = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Whiteboard 1.0
Window {
    width: 400; height: 300; visible: true
    property alias itemView: itemView
    property alias editView: editView
    property alias toolView: toolView
    HxWhiteboardItemViewBase {
        id: itemView; anchors.fill: parent
        delegate: Component { HxWhiteboardItem {} }
    }
    HxWhiteboardEditViewBase {
        id: editView; anchors.fill: parent; itemView: itemView; toolView: toolView
        HxWhiteboardSelectEditLayer { objectName: "0"; anchors.fill: parent; visible: toolView.currentTool === 0 }
        HxWhiteboardPencilEditLayer { objectName: "1"; anchors.fill: parent; visible: toolView.currentTool === 1 }
        HxWhiteboardHighlighterEditLayer { objectName: "2"; anchors.fill: parent; visible: toolView.currentTool === 2 }
        HxWhiteboardEraserEditLayer { objectName: "3"; anchors.fill: parent; visible: toolView.currentTool === 3 }
        HxWhiteboardArrowEditLayer { objectName: "4"; anchors.fill: parent; visible: toolView.currentTool === 4 }
        HxWhiteboardEllipseEditLayer { objectName: "5"; anchors.fill: parent; visible: toolView.currentTool === 5 }
        HxWhiteboardRectangleEditLayer { objectName: "6"; anchors.fill: parent; visible: toolView.currentTool === 6 }
        HxWhiteboardLineSegmentEditLayer { objectName: "7"; anchors.fill: parent; visible: toolView.currentTool === 7 }
        HxWhiteboardTextEditLayer { objectName: "8"; anchors.fill: parent; visible: toolView.currentTool === 8 }
    }
    HxWhiteboardToolViewBase { id: toolView; itemView: itemView; editView: editView }
}
)";

// Gives the start and end of a two-point node by trying each class in turn. Another class, or
// null, yields a pair of (0, 0) points, so a test that expects both ends at the origin would prove
// nothing.
QPair<QPointF, QPointF> endsOf(HxWhiteboardNode *node)
{
    if (auto *n = qobject_cast<HxWhiteboardEllipseNode *>(node))
        return {n->startPoint(), n->endPoint()};
    if (auto *n = qobject_cast<HxWhiteboardRectangleNode *>(node))
        return {n->startPoint(), n->endPoint()};
    if (auto *n = qobject_cast<HxWhiteboardLineSegmentNode *>(node))
        return {n->startPoint(), n->endPoint()};
    if (auto *n = qobject_cast<HxWhiteboardArrowNode *>(node))
        return {n->startPoint(), n->endPoint()};
    return {};
}

// The extent of the buffer's pixels that are more than half opaque.
QRect inkOf(const HxWhiteboardNode &node)
{
    const QImage image = hxtest::bufferImage(node);
    // Starts as a null rectangle, and uniting that with a pixel gives the pixel alone. Pixels (3,
    // 4) and (6, 4) therefore give x 3, width 4, height 1. An image with no pixel above the
    // threshold leaves the width and height at 0.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Tests each of the four numbers because a NaN compares false with everything, so a range check on
// the rectangle could miss it.
bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height());
}

} // namespace

// QtTest runs the private slots that return void and take no arguments, with init() and cleanup()
// around each data row. A helper of that shape must stay out of the slots section, or it would run
// as a test.
class tst_HxWhiteboardViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newItemViewHasOneEmptyPage();
    void pagesSwitchWithoutWrap();
    void reserveAndCreateLayer();
    void buffersOnlyOnTheCurrentPage();
    void emptyPagesSwitchQuietly();
    void geometryReachesEveryPage();
    void undoActsOnThePageShown();
    void layersModelRoles();
    void appendNodeNeedsAnItemDelegate();
    void toolViewDefaultsAndSetters();

    void twoPointToolsDragAndClick_data();
    void twoPointToolsDragAndClick();
    void ctrlConstrainsTheEnd_data();
    void ctrlConstrainsTheEnd();
    void pressWithMoreButtonsMakesNothing_data();
    void pressWithMoreButtonsMakesNothing();
    void arrowClickKeepsGeometryFinite();
    void arrowPreviewHeadShrinks();
    void pencilCtrlReplacesOnlyFromTheSecondPoint();
    void highlighterPreviewAlpha();
    void eraserRemovesWhileMoving();
    void eraserErasesWhatTheWholeStrokeMeets();
    void selectPressAndDrag();
    void toolChangeDropsPreviewsButTheArrows();
    void textLayerRequestsAndAddText();
    void itemViewSwitchedWithoutRebinding();
    void layerWithoutViewsSaysSoOnce();
    void relativeQmlFileUrlIsRefused();

private:
    // Null again once the scene is gone, as m_window is a guarded pointer that owns nothing.
    QWindow *window() const { return m_window.data(); }
    HxWhiteboardItemViewBase *itemView() const
    {
        // Read from the scene at each call, so it follows the scene that init() built last. A
        // property of another type would give null.
        return m_scene->property("itemView").value<HxWhiteboardItemViewBase *>();
    }
    HxWhiteboardToolViewBase *toolView() const
    {
        return m_scene->property("toolView").value<HxWhiteboardToolViewBase *>();
    }
    HxWhiteboardEditViewBase *editView() const
    {
        return m_scene->property("editView").value<HxWhiteboardEditViewBase *>();
    }
    template<class T> T *layer(Tool tool) const
    {
        // The search goes through all descendants and needs both the name and the type to match:
        // PencilTool has to convert to 1 to find the layer named "1". T may be a base class of the
        // layer. A mismatch returns null.
        return editView()->findChild<T *>(QString::number(int(tool)));
    }
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              int steps = 4);
    // The list is a copy with the newest node first, so first() is the one just drawn. A copy
    // taken earlier keeps its pointers when the page changes.
    QList<HxWhiteboardNode *> nodes() const { return itemView()->currentPage()->nodes(); }

    // Counts the PNG files that node buffers leave on disk. Declared before m_scene, so it is
    // destroyed after it.
    hxtest::WhiteboardTempFolder m_temp;
    // Owned by the test object through its parent, and shared by all scenes.
    QQmlEngine *m_engine = nullptr;
    // Owns the window and, through it, the views, layers and nodes.
    QScopedPointer<QObject> m_scene;
    QPointer<QQuickWindow> m_window;
};

void tst_HxWhiteboardViews::initTestCase()
{
    // Has to come before any component that imports the module is compiled. The name must equal
    // the import in the QML texts.
    HxWhiteboardRegistration::registerTypes("HxQuick.Whiteboard");
    m_engine = new QQmlEngine(this);
}

void tst_HxWhiteboardViews::init()
{
    QQmlComponent component(m_engine);
    // The URL names no real file; it serves as the base for relative URLs and appears in error
    // messages.
    component.setData(sceneQml, QUrl(QStringLiteral("file:///scene.qml")));
    // create() returns null when the QML has errors, and the check below then prints them. The
    // scene outlives this local component.
    m_scene.reset(component.create());
    QVERIFY2(m_scene, qPrintable(component.errorString()));
    m_window = qobject_cast<QQuickWindow *>(m_scene.data());
    // Waits until the window is on screen, since the tests send it events straight away. On a
    // timeout the check fails in init() and QtTest skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_HxWhiteboardViews::cleanup()
{
    // Deletes the window with its nodes now rather than at the next init(), so no page of one test
    // is alive when the next begins.
    m_scene.reset();
}

void tst_HxWhiteboardViews::drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers,
                                 int steps)
{
    // The modifiers are given to every event, because the layers get the Ctrl state from the
    // events and not from a real keyboard.
    QTest::mousePress(window(), Qt::LeftButton, modifiers, from);
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing, so rounding happens once per point and the last step lands
        // exactly on the target. From (20, 20) to (80, 60) in 4 steps the first move is to (35,
        // 30). With one step there is a single move, straight to the end.
        const QPoint at = from + (to - from) * i / steps;
        // Uses mouseEvent() because QTest::mouseMove() takes no modifiers.
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, modifiers, at);
    }
    QTest::mouseRelease(window(), Qt::LeftButton, modifiers, to);
}

void tst_HxWhiteboardViews::newItemViewHasOneEmptyPage()
{
    HxWhiteboardItemViewBase view;
    // A view starts with a page of its own, which is why currentPage() can be used here without a
    // null check.
    QCOMPARE(view.count(), 1);
    QCOMPARE(view.currentIndex(), 0);
    QCOMPARE(view.elementCount(), 0);
    QVERIFY(!view.canUndo());
    QVERIFY(!view.canRedo());
    QVERIFY(view.currentPage()->isVisible());
    QCOMPARE(view.selectedEdit(), view.currentPage()->selectedEdit());
}

void tst_HxWhiteboardViews::pagesSwitchWithoutWrap()
{
    HxWhiteboardItemViewBase view;
    // The argument is the total wanted, not a number to add: the view has 1 page and gets 1 more.
    view.reserve(2);
    QSignalSpy index(&view, &HxWhiteboardItemViewBase::currentIndexChanged);
    view.previousLayer();
    QCOMPARE(view.currentIndex(), 0);
    view.nextLayer();
    QCOMPARE(view.currentIndex(), 1);
    view.nextLayer();
    QCOMPARE(view.currentIndex(), 1);
    // -1 and 2 lie outside the two pages and 1 is already current, so all three calls are ignored.
    for (int bad : {-1, 2, 1})
        view.setCurrentIndex(bad);
    QCOMPARE(view.currentIndex(), 1);
    // Of the six attempts to move, the one from 0 to 1 changed the index, and it alone was
    // announced.
    QCOMPARE(index.count(), 1);
    QVERIFY(view.page(1)->isVisible());
    QVERIFY(!view.page(0)->isVisible());
}

void tst_HxWhiteboardViews::reserveAndCreateLayer()
{
    HxWhiteboardItemViewBase view;
    QSignalSpy count(&view, &HxWhiteboardItemViewBase::countChanged);
    view.reserve(3);
    QCOMPARE(view.count(), 3);
    QCOMPARE(view.currentIndex(), 0);
    // Asking for fewer pages than exist removes none and emits nothing.
    view.reserve(2);
    QCOMPARE(view.count(), 3);
    // Going from 1 page to 3 announces the count once, not once per page.
    QCOMPARE(count.count(), 1);
    QVERIFY(!view.page(1)->isVisible());
    // Unlike reserve(), this also makes the new page current: 3 pages become 4 and the index moves
    // to 3.
    view.createLayer();
    QCOMPARE(view.count(), 4);
    QCOMPARE(view.currentIndex(), 3);
    QCOMPARE(view.layers()->rowCount(), 4);
}

void tst_HxWhiteboardViews::buffersOnlyOnTheCurrentPage()
{
    toolView()->setCurrentTool(Tool::RectangleTool);
    drag({20, 20}, {80, 60});
    drag({100, 20}, {160, 60});
    const QList<HxWhiteboardNode *> first = nodes();
    QCOMPARE(first.size(), 2);
    for (HxWhiteboardNode *node : first)
        QVERIFY(!node->bufferUrl().isEmpty());
    // Moves to a new page, which must release the buffers of the page left behind. The nodes
    // themselves stay, so the pointers in first remain usable.
    itemView()->createLayer();
    for (HxWhiteboardNode *node : first)
        QVERIFY(node->bufferUrl().isEmpty());
    // The released buffers take their files with them, and the new page has no nodes, so none are
    // left.
    QCOMPARE(m_temp.pngFiles().size(), 0);
    // Coming back renders both nodes again, hence two files.
    itemView()->previousLayer();
    for (HxWhiteboardNode *node : first)
        QVERIFY(!node->bufferUrl().isEmpty());
    QCOMPARE(m_temp.pngFiles().size(), 2);
}

void tst_HxWhiteboardViews::emptyPagesSwitchQuietly()
{
    HxWhiteboardItemViewBase view;
    view.reserve(2);
    QSignalSpy index(&view, &HxWhiteboardItemViewBase::currentIndexChanged);
    QSignalSpy elements(&view, &HxWhiteboardItemViewBase::elementCountChanged);
    QSignalSpy undo(&view, &HxWhiteboardItemViewBase::canUndoChanged);
    QSignalSpy redo(&view, &HxWhiteboardItemViewBase::canRedoChanged);
    QSignalSpy selected(&view, &HxWhiteboardItemViewBase::selectedEditChanged);
    // Both pages have no elements and nothing to undo or redo, so those values do not change and
    // their signals stay silent. The selection object belongs to the page, so its signal does
    // fire.
    view.nextLayer();
    QCOMPARE(index.count(), 1);
    QCOMPARE(elements.count(), 0);
    QCOMPARE(undo.count(), 0);
    QCOMPARE(redo.count(), 0);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(view.selectedEdit(), view.page(1)->selectedEdit());
}

void tst_HxWhiteboardViews::geometryReachesEveryPage()
{
    HxWhiteboardItemViewBase view;
    view.reserve(3);
    view.setSize(QSizeF(321, 123));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(view.page(i)->size(), QSizeF(321, 123));
    // A page made after the resize must take the view's size when it is created, as no further
    // geometry change will bring it.
    view.createLayer();
    QCOMPARE(view.page(3)->size(), QSizeF(321, 123));
}

void tst_HxWhiteboardViews::undoActsOnThePageShown()
{
    toolView()->setCurrentTool(Tool::RectangleTool);
    drag({20, 20}, {80, 60});
    QSignalSpy undoSpy(itemView(), &HxWhiteboardItemViewBase::canUndoChanged);
    itemView()->createLayer();
    QVERIFY(!itemView()->canUndo());
    // The first page could undo and the new one cannot, so the switch itself changes canUndo once.
    QCOMPARE(undoSpy.count(), 1);
    drag({100, 100}, {150, 150});
    QCOMPARE(itemView()->elementCount(), 1);
    itemView()->previousLayer();
    // Both pages hold one rectangle here, so this count alone cannot tell them apart. The undo
    // below does: it empties the second page and leaves page(0) with its node.
    QCOMPARE(itemView()->elementCount(), 1);
    itemView()->nextLayer();
    itemView()->undo();
    QCOMPARE(itemView()->elementCount(), 0);
    QCOMPARE(itemView()->page(0)->count(), 1);
    QVERIFY(itemView()->canRedo());
}

void tst_HxWhiteboardViews::layersModelRoles()
{
    HxWhiteboardItemViewBase view;
    view.reserve(2);
    QAbstractItemModel *model = view.layers();
    const QHash<int, QByteArray> roles = model->roleNames();
    // 257 and 258 are the two numbers after Qt::UserRole, which is 256. QML delegates reach these
    // roles by name, so a change of name breaks them even when the number stays.
    QCOMPARE(roles.value(257), QByteArray("indexData"));
    QCOMPARE(roles.value(258), QByteArray("modelData"));
    QCOMPARE(model->data(model->index(1, 0), 257).toInt(), 1);
    QCOMPARE(model->data(model->index(1, 0), 258).value<HxWhiteboardNodeView *>(), view.page(1));
}

void tst_HxWhiteboardViews::appendNodeNeedsAnItemDelegate()
{
    HxWhiteboardItemViewBase view;
    auto *lost = new HxWhiteboardRectangleNode(&view);
    // With no delegate set, the append is dropped and the node is not counted.
    view.appendNode(lost);
    QCOMPARE(view.elementCount(), 0);

    QQmlComponent notAnItem(m_engine);
    notAnItem.setData("import QtQuick 2.12\nItem {}\n", QUrl());
    // This delegate creates an Item that is no HxWhiteboardItem. The node is then still counted,
    // but it gets no item and the created object does not stay among the page's children.
    view.setDelegate(&notAnItem);
    auto *node = new HxWhiteboardRectangleNode(&view);
    node->setEndPoint({10, 10});
    node->setColor(Qt::blue);
    // Must be set before the call that warns. QtTest also fails the test if the message never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no HxWhiteboardItem"));
    view.appendNode(node);
    QCOMPARE(view.elementCount(), 1);
    QVERIFY(!view.currentPage()->itemOf(node));
    QVERIFY(view.currentPage()->childItems().isEmpty());
}

void tst_HxWhiteboardViews::toolViewDefaultsAndSetters()
{
    HxWhiteboardToolViewBase tools;
    QCOMPARE(tools.currentTool(), Tool::SelectTool);
    const QList<HxWhiteboardProperties *> all
        = {tools.pencilProperties(),      tools.highlighterProperties(), tools.eraserProperties(),
           tools.arrowProperties(),       tools.ellipseProperties(),     tools.rectangleProperties(),
           tools.lineSegmentProperties(), tools.textProperties()};
    // In the same order as the list above, so an entry added to one needs its partner in the
    // other. The eraser's 8 and the text's 14 are the two that differ; for text the width serves
    // as the font size.
    const QList<double> widths = {2, 2, 8, 2, 2, 2, 2, 14};
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(all.at(i)->color(), QColor("#f44336"));
        QCOMPARE(all.at(i)->width(), widths.at(i));
        QCOMPARE(all.at(i)->parent(), &tools);
    }
    QSignalSpy tool(&tools, &HxWhiteboardToolViewBase::currentToolChanged);
    tools.setCurrentTool(Tool::TextTool);
    tools.setCurrentTool(Tool::TextTool);
    // A number outside the enum is stored as it is. The count of 2 comes from the first TextTool
    // and this one, while the repeated TextTool emits nothing.
    tools.setCurrentTool(Tool(42));
    QCOMPARE(tool.count(), 2);
    QCOMPARE(int(tools.currentTool()), 42);
}

void tst_HxWhiteboardViews::twoPointToolsDragAndClick_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("className");
    QTest::newRow("ellipse") << int(Tool::EllipseTool) << "HxWhiteboardEllipseNode";
    QTest::newRow("rectangle") << int(Tool::RectangleTool) << "HxWhiteboardRectangleNode";
    QTest::newRow("line segment") << int(Tool::LineSegmentTool) << "HxWhiteboardLineSegmentNode";
    QTest::newRow("arrow") << int(Tool::ArrowTool) << "HxWhiteboardArrowNode";
}

void tst_HxWhiteboardViews::twoPointToolsDragAndClick()
{
    QFETCH(int, tool);
    QFETCH(QString, className);
    toolView()->setCurrentTool(Tool(tool));
    drag({50, 60}, {150, 120});
    QCOMPARE(nodes().size(), 1);
    HxWhiteboardNode *node = nodes().first();
    // Compares the exact class name, so a subclass of the expected node would fail.
    QCOMPARE(QString(node->metaObject()->className()), className);
    // The item view, not the page, is the QObject parent of a drawn node.
    QCOMPARE(node->parent(), itemView());
    QCOMPARE(endsOf(node), qMakePair(QPointF(50, 60), QPointF(150, 120)));
    QCOMPARE(node->property("color").value<QColor>(), QColor("#f44336"));
    HxWhiteboardItem *item = itemView()->currentPage()->itemOf(node);
    QVERIFY(item);
    // The item must cover the node's hit box exactly, both in place and in size.
    QCOMPARE(QRectF(item->position(), item->size()), node->outlineHitBox());

    // A click has no move between press and release, yet it makes a node whose two ends are the
    // same point.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    QCOMPARE(nodes().size(), 2);
    QCOMPARE(endsOf(nodes().first()), qMakePair(QPointF(30, 30), QPointF(30, 30)));
    QVERIFY(itemView()->canUndo());
}

void tst_HxWhiteboardViews::ctrlConstrainsTheEnd_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPointF>("end");
    // The drag starts at (10, 10) and Ctrl cuts the longer extent down to the shorter, each
    // keeping its sign. To (40, 20) the extents are 30 and 10, so the end is (20, 20); to (0, 40)
    // they are -10 and 30, so it is (0, 20).
    QTest::newRow("ellipse wide") << int(Tool::EllipseTool) << QPoint(40, 20) << QPointF(20, 20);
    QTest::newRow("ellipse tall") << int(Tool::EllipseTool) << QPoint(0, 40) << QPointF(0, 20);
    QTest::newRow("rectangle wide") << int(Tool::RectangleTool) << QPoint(110, 40) << QPointF(40, 40);
    // Extents -5 and -10 give -5 for both, hence (5, 5).
    QTest::newRow("line up-left") << int(Tool::LineSegmentTool) << QPoint(5, 0) << QPointF(5, 5);
}

void tst_HxWhiteboardViews::ctrlConstrainsTheEnd()
{
    QFETCH(int, tool);
    QFETCH(QPoint, to);
    QFETCH(QPointF, end);
    toolView()->setCurrentTool(Tool(tool));
    drag({10, 10}, to, Qt::ControlModifier, 1);
    QCOMPARE(nodes().size(), 1);
    QCOMPARE(endsOf(nodes().first()).second, end);
}

void tst_HxWhiteboardViews::pressWithMoreButtonsMakesNothing_data()
{
    QTest::addColumn<int>("tool");
    for (Tool tool : {Tool::EllipseTool, Tool::RectangleTool, Tool::LineSegmentTool, Tool::HighlighterTool,
                      Tool::EraserTool, Tool::SelectTool})
        QTest::newRow(QByteArray::number(int(tool))) << int(tool);
}

void tst_HxWhiteboardViews::pressWithMoreButtonsMakesNothing()
{
    QFETCH(int, tool);
    hxtest::PageFixture unused;
    Q_UNUSED(unused)
    toolView()->setCurrentTool(Tool::RectangleTool);
    // Something for the eraser to remove and the select tool to pick, so that ignoring the press
    // can be told from missing the target.
    drag({200, 200}, {260, 260});
    QCOMPARE(nodes().size(), 1);
    toolView()->setCurrentTool(Tool(tool));
    // The right button is already down when the left one comes.
    QTest::mousePress(window(), Qt::RightButton, Qt::NoModifier, {210, 210});
    // Now both buttons are held, and the layer must not begin a stroke.
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, {205, 205});
    // Ends on the rectangle's right edge, x 260, where a stroke wrongly begun would meet its
    // outline.
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::NoModifier, {260, 230});
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, {262, 232});
    QTest::mouseRelease(window(), Qt::RightButton, Qt::NoModifier, {262, 232});
    QCOMPARE(nodes().size(), 1);
    // The rectangle is still there with its buffer.
    QVERIFY(nodes().first()->bufferUrl().isValid());
    QVERIFY(itemView()->selectedEdit()->selection().isEmpty());
}

void tst_HxWhiteboardViews::arrowClickKeepsGeometryFinite()
{
    toolView()->setCurrentTool(Tool::ArrowTool);
    // Both ends fall on (120, 80), so the shaft has length 0 and no direction. Dividing by that
    // length would put NaN into the hit box and from there into the item's geometry.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {120, 80});
    QCOMPARE(nodes().size(), 1);
    HxWhiteboardNode *node = nodes().first();
    QVERIFY(finite(node->outlineHitBox()));
    HxWhiteboardItem *item = itemView()->currentPage()->itemOf(node);
    QVERIFY(item);
    QVERIFY(finite(QRectF(item->position(), item->size())));
    // The page's hit tests still work with it there.
    itemView()->selectIn(QRectF(0, 0, 400, 300));
    // An empty path has to get through the arrow's hit test as well. Nothing is compared
    // afterwards; the calls have to return.
    itemView()->erase(QPainterPath());
}

void tst_HxWhiteboardViews::arrowPreviewHeadShrinks()
{
    // The head's reach beyond the shaft's end is A = w * 4 * k; k = L / 80
    // under 80, at least 0.1.
    const auto headLength = [](double length) {
        // The shaft runs along x, so the distance from the tip back to point 2 is the head's
        // length. This relies on the order of the polygon's points.
        const QPolygonF polygon = HxWhiteboardArrowEditLayer::previewPolygon({0, 0}, {length, 0}, 5);
        return length - polygon.at(2).x();
    };
    const double full = headLength(200);
    QVERIFY(full > 0);
    // Compared as a ratio to the full head, so the constant factors drop out. Length 40 gives k =
    // 40 / 80 = 0.5.
    QVERIFY(qAbs(headLength(40) - full / 2) < 1e-6 * full);
    // 4 / 80 would be 0.05, which the lower limit raises to 0.1.
    QVERIFY(qAbs(headLength(4) - full / 10) < 1e-6 * full);
    // Equal ends have no direction, and the result is an empty polygon.
    QVERIFY(HxWhiteboardArrowEditLayer::previewPolygon({3, 3}, {3, 3}, 5).isEmpty());
}

void tst_HxWhiteboardViews::pencilCtrlReplacesOnlyFromTheSecondPoint()
{
    toolView()->setCurrentTool(Tool::PencilTool);
    auto *pencil = layer<HxWhiteboardPencilEditLayer>(Tool::PencilTool);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, {10, 10});
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::ControlModifier, {20, 10});
    // Ctrl is held, but there was just the starting point, which must not be replaced, so the move
    // adds a second one.
    QCOMPARE(pencil->points().size(), 2);
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::ControlModifier, {30, 15});
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::ControlModifier, {40, 20});
    // From then on each Ctrl move replaces the last point: (20, 10) became (30, 15) and then (40,
    // 20), leaving a straight line from the start.
    QCOMPARE(pencil->points(), (QVector<QPointF> {{10, 10}, {40, 20}}));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::ControlModifier, {40, 20});
    QCOMPARE(nodes().size(), 1);
    QVERIFY(pencil->points().isEmpty());

    // A click is a dot of the pen's width.
    toolView()->pencilProperties()->setWidth(8);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {200, 200});
    QCOMPARE(nodes().size(), 2);
    const QRect ink = inkOf(*nodes().first());
    // The dot should be 8 pixels across; one pixel either way allows for smoothed edges.
    QVERIFY2(ink.width() >= 7 && ink.width() <= 9 && ink.height() >= 7 && ink.height() <= 9,
             qPrintable(QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height())));
    // Sampled at a pixel's centre, inside the dot. 0xf4 is the red part of the default colour
    // #f44336.
    QCOMPARE(hxtest::pixelAt(*nodes().first(), {200.5, 200.5}).red(), 0xf4);
}

void tst_HxWhiteboardViews::highlighterPreviewAlpha()
{
    // An opaque colour is previewed at alpha 128, while one that is already translucent, here 200,
    // keeps its own alpha.
    QCOMPARE(HxWhiteboardHighlighterEditLayer::previewColor(QColor(10, 20, 30)).alpha(), 128);
    QCOMPARE(HxWhiteboardHighlighterEditLayer::previewColor(QColor(10, 20, 30, 200)).alpha(), 200);
}

void tst_HxWhiteboardViews::eraserRemovesWhileMoving()
{
    toolView()->setCurrentTool(Tool::RectangleTool);
    drag({50, 50}, {90, 90});
    drag({200, 50}, {240, 90});
    QCOMPARE(nodes().size(), 2);
    toolView()->setCurrentTool(Tool::EraserTool);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, {20, 70});
    // The segment from x 20 to 70 crosses the left edge at x 50, and the node goes during the
    // move, without waiting for the release.
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::NoModifier, {70, 70});
    QCOMPARE(nodes().size(), 1);
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::NoModifier, {150, 70});
    QCOMPARE(nodes().size(), 1);
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::NoModifier, {220, 70});
    QCOMPARE(nodes().size(), 0);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, {220, 70});
    // Each erased node is an undo step of its own, even within one stroke, so two undos are needed
    // to bring both back.
    itemView()->undo();
    QCOMPARE(nodes().size(), 1);
    itemView()->undo();
    QCOMPARE(nodes().size(), 2);
}

void tst_HxWhiteboardViews::eraserErasesWhatTheWholeStrokeMeets()
{
    // A grid of small rectangles and a looping, zigzag stroke through it: the
    // nodes erased are those whose outline meets the outline of the whole
    // stroke, computed here from its points.
    toolView()->setCurrentTool(Tool::RectangleTool);
    // 12 columns by 9 rows, 108 rectangles in all. One move per drag keeps the number of events
    // down.
    for (int x = 20; x < 380; x += 30)
        for (int y = 20; y < 280; y += 30)
            drag({x, y}, {x + 8, y + 8}, Qt::NoModifier, 1);
    const QList<HxWhiteboardNode *> before = nodes();
    QVector<QPointF> stroke;
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0 * 6.28;
        // Rounded to whole pixels because mouse events carry whole coordinates; the expected
        // outline must be built from the very points that are sent. The 9 pixels added and taken
        // away in turn make the zigzag.
        stroke.append(
            QPointF(200 + 150 * std::cos(t) + (i % 2 ? 9 : -9), 150 + 90 * std::sin(2 * t)).toPoint());
    }
    // Has to equal the width given to strokeOutline() below.
    toolView()->eraserProperties()->setWidth(2);
    const QPainterPath whole = HxWhiteboardEraserEditLayer::strokeOutline(stroke, 2);
    QList<HxWhiteboardNode *> expected;
    // Keeps the page's order, so the final comparison checks the order of the surviving nodes too.
    for (HxWhiteboardNode *node : before)
        if (!node->outline().intersects(whole))
            expected.append(node);
    // Guards against a stroke that meets everything or nothing, with which the comparison would
    // prove little.
    QVERIFY(expected.size() > 0 && expected.size() < before.size());

    toolView()->setCurrentTool(Tool::EraserTool);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, stroke.first().toPoint());
    // Starts at 1 because the press already gave point 0. The layer erases as the moves arrive,
    // and the result must equal that of the whole outline taken at once.
    for (int i = 1; i < stroke.size(); ++i)
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::NoModifier, stroke.at(i).toPoint());
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, stroke.last().toPoint());
    QCOMPARE(nodes(), expected);
}

void tst_HxWhiteboardViews::selectPressAndDrag()
{
    toolView()->setCurrentTool(Tool::RectangleTool);
    drag({50, 50}, {90, 90});
    drag({200, 50}, {240, 90});
    toolView()->setCurrentTool(Tool::SelectTool);
    // On the left edge of the first rectangle, so the click meets its outline.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {50, 70});
    QCOMPARE(itemView()->selectedEdit()->count(), 1);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, {300, 150});
    // Pressing on an empty spot clears the selection at once, before any drag.
    QCOMPARE(itemView()->selectedEdit()->count(), 0);
    // The band from (300, 150) to (230, 80) covers just the corner (240, 90) of the second
    // rectangle. A partial overlap is enough to select it.
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::NoModifier, {230, 80});
    QCOMPARE(itemView()->selectedEdit()->count(), 1);
    // Widened to x 60, the band also takes in the corner (90, 90) of the first rectangle.
    QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::NoModifier, {60, 80});
    QCOMPARE(itemView()->selectedEdit()->count(), 2);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, {60, 80});
    for (HxWhiteboardNode *node : nodes())
        QVERIFY(node->isSelected());
}

void tst_HxWhiteboardViews::toolChangeDropsPreviewsButTheArrows()
{
    toolView()->setCurrentTool(Tool::EllipseTool);
    // Found through the shared base class, which has isPressed().
    auto *ellipse = layer<HxWhiteboardTwoPointEditLayer>(Tool::EllipseTool);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, {10, 10});
    QVERIFY(ellipse->isPressed());
    // Changing the tool in mid-drag drops the ellipse that was begun.
    toolView()->setCurrentTool(Tool::PencilTool);
    QVERIFY(!ellipse->isPressed());
    // This release has no press that belongs to the current tool, and neither the ellipse nor the
    // pencil may make a node from it.
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, {40, 40});
    QCOMPARE(nodes().size(), 0);
}

void tst_HxWhiteboardViews::textLayerRequestsAndAddText()
{
    auto *text = layer<HxWhiteboardTextEditLayer>(Tool::TextTool);
    QSignalSpy edit(text, &HxWhiteboardTextEditLayer::editRequested);
    QSignalSpy clear(text, &HxWhiteboardTextEditLayer::clearRequested);
    toolView()->setCurrentTool(Tool::TextTool);
    // Choosing the text tool asks for a clear, and leaving it at the end asks again, which gives
    // the 2 there.
    QCOMPARE(clear.count(), 1);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, {70, 80});
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.first().at(0).toDouble(), 70.0);
    QCOMPARE(edit.first().at(1).toDouble(), 80.0);
    // On a blank spot the request carries the click's position and an empty text.
    QCOMPARE(edit.first().at(2).toString(), QString());
    // Empty text adds no node.
    text->addText(QRect(70, 80, 40, 20), QString());
    QCOMPARE(nodes().size(), 0);
    toolView()->textProperties()->setWidth(18);
    text->addText(QRect(70, 80, 40, 20), QStringLiteral("板书"));
    QCOMPARE(nodes().size(), 1);
    // The text tool's width ends up as the node's font size.
    QCOMPARE(nodes().first()->property("fontSize").toDouble(), 18.0);
    // Only the top left corner is compared; the size of the node's rect is left open.
    QCOMPARE(nodes().first()->property("rect").toRect().topLeft(), QPoint(70, 80));
    toolView()->setCurrentTool(Tool::SelectTool);
    QCOMPARE(clear.count(), 2);
}

void tst_HxWhiteboardViews::itemViewSwitchedWithoutRebinding()
{
    // A sibling of the edit view, so both share the same coordinates, and the scene deletes it.
    auto *other = new HxWhiteboardItemViewBase(editView()->parentItem());
    other->setSize(QSizeF(400, 300));
    QQmlComponent delegate(m_engine);
    delegate.setData("import HxQuick.Whiteboard 1.0\nHxWhiteboardItem {}\n", QUrl());
    other->setDelegate(&delegate);
    other->reserve(4);
    toolView()->setCurrentTool(Tool::RectangleTool);
    editView()->setItemView(other);
    toolView()->setItemView(other);
    drag({20, 20}, {60, 60});
    QCOMPARE(other->elementCount(), 1);
    QCOMPARE(itemView()->elementCount(), 0);
    // Only the edit view is switched back, while the tool view still points at other. The next
    // node lands in the scene's own item view, so the edit view's setting decides where drawing
    // goes.
    editView()->setItemView(itemView());
    drag({20, 20}, {60, 60});
    QCOMPARE(itemView()->elementCount(), 1);
    QCOMPARE(other->elementCount(), 1);
}

void tst_HxWhiteboardViews::layerWithoutViewsSaysSoOnce()
{
    toolView()->setCurrentTool(Tool::RectangleTool);
    // The layer still gets the mouse and has an edit view, but there is no page to draw on.
    editView()->setItemView(nullptr);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("HxWhiteboardRectangleEditLayer has an edit view without"));
    drag({20, 20}, {60, 60});
    drag({20, 20}, {60, 60}); // no second message: ignoreMessage would fail on it
    QCOMPARE(itemView()->elementCount(), 0);

    QQmlComponent loose(m_engine);
    // A layer created outside any edit view must still load, with a null editView.
    loose.setData("import HxQuick.Whiteboard 1.0\nHxWhiteboardPencilEditLayer {}\n", QUrl());
    QScopedPointer<QObject> layer(loose.create());
    QVERIFY(layer);
    QCOMPARE(layer->property("editView").value<QObject *>(), nullptr);
}

void tst_HxWhiteboardViews::relativeQmlFileUrlIsRefused()
{
    // Given as a plain string, so the whole message has to match, unlike the regular expressions
    // used elsewhere.
    QTest::ignoreMessage(QtWarningMsg, "qmlRegisterType requires absolute URLs.");
    QCOMPARE(HxWhiteboardRegistration::registerQmlFile(QUrl("ItemView/Relative.qml"), "HxTest.Relative",
                                                       "HxRelative"),
             -1);
    QQmlComponent component(m_engine);
    component.setData("import HxTest.Relative 1.0\nHxRelative {}\n", QUrl());
    // The refused call must leave no type behind, so importing the module fails.
    QVERIFY(component.isError());
}

HXTEST_GUI_MAIN(tst_HxWhiteboardViews)
#include "tst_hxwhiteboardviews.moc"
