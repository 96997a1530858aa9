// A page and its undo commands: insertion, erasing, deletion and property
// commands with undo and redo, hit tests, activation, and what a push after
// undos takes away.
#include "hxwhiteboardpagefixture.h"
#include "hxwhiteboardtest.h"

#include "hxcommandlist.h"
#include "hxpropertycommand.h"
#include "hxwhiteboardselectededit.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>

using hxtest::PageFixture;

namespace {

// No event loop runs inside a test function, so objects passed to deleteLater() would linger. This
// delivers the pending deletions of all objects at once.
void flushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_HxWhiteboardNodeView : public QObject
{
    Q_OBJECT

private slots:
    void newPage();
    void insertUndoRedo();
    void eraseIsOneStepPerNode();
    void selectAtPicksTheNewest();
    void selectIn();
    void deleteAllNodesIsOneStep();
    void undoAndRedoClearTheSelection();
    void pushAfterUndosDiscards();
    void activation();
    void propertyCommands();
    void pageGoesWithItsHistory();

private:
    // Several tests compare the number of files with fixed values, so no test may leave a node's
    // file behind for the next one.
    hxtest::WhiteboardTempFolder m_temp;
};

// A page starts hidden and with an empty history; activate() shows it. The selection object exists
// from the start and is owned by the page.
void tst_HxWhiteboardNodeView::newPage()
{
    QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
    HxWhiteboardNodeView page;
    QVERIFY(!page.isVisible());
    QCOMPARE(page.count(), 0);
    QVERIFY(!page.canUndo() && !page.canRedo());
    QVERIFY(page.selectedEdit());
    QCOMPARE(page.selectedEdit()->parent(), &page);
    QVERIFY(page.nodes().isEmpty());
}

void tst_HxWhiteboardNodeView::insertUndoRedo()
{
    PageFixture f;
    QSignalSpy count(&f.page, &HxWhiteboardNodeView::countChanged);
    QSignalSpy canUndo(&f.page, &HxWhiteboardNodeView::canUndoChanged);
    HxWhiteboardRectangleNode *node = f.rectangle({10, 10, 50, 30});
    QCOMPARE(f.page.count(), 1);
    QCOMPARE(count.count(), 1);
    QCOMPARE(canUndo.count(), 1);
    QVERIFY(node->isVisible());
    const QUrl first = node->bufferUrl();
    QVERIFY(QFile::exists(first.toLocalFile()));
    HxWhiteboardItem *item = f.page.itemOf(node);
    // The item lies exactly over the hit box, margin included, so the image is shown at the size
    // it was painted.
    QCOMPARE(QRectF(item->x(), item->y(), item->width(), item->height()), node->outlineHitBox());

    // Undoing an insertion takes the node off the page and deletes its file, but the node itself
    // stays alive for redo; that is why `node` may still be used below.
    f.page.undo();
    QCOMPARE(f.page.count(), 0);
    QCOMPARE(count.count(), 2);
    QVERIFY(!node->isVisible());
    QVERIFY(node->bufferUrl().isEmpty());
    QVERIFY(!QFile::exists(first.toLocalFile()));
    QVERIFY(f.page.nodes().isEmpty());
    QVERIFY(f.page.canRedo());

    f.page.redo();
    QCOMPARE(f.page.count(), 1);
    QVERIFY(node->isVisible());
    QVERIFY(node->bufferUrl().isValid());
    // The file is painted afresh under a new name, so a view that still holds the old URL sees a
    // change.
    QVERIFY(node->bufferUrl() != first);
    QCOMPARE(f.page.nodes(), QList<HxWhiteboardNode *> {node});
    QCOMPARE(m_temp.pngFiles().size(), 1);
}

void tst_HxWhiteboardNodeView::eraseIsOneStepPerNode()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40});
    auto *b = f.rectangle({100, 0, 40, 40});
    auto *c = f.rectangle({200, 0, 40, 40});
    auto *d = f.rectangle({300, 0, 40, 40});
    using List = QList<HxWhiteboardNode *>;
    QPainterPath area;
    // The band covers x = -5 to 245 and y = 15 to 25. It crosses the sides of the first three
    // rectangles and ends well before d at 300.
    area.addRect(QRectF(-5, 15, 250, 10)); // across a, b and c
    f.page.erase(area);
    QCOMPARE(f.page.nodes(), List {d});
    QCOMPARE(f.page.count(), 1);
    // Erased newest first, so the undo steps bring back the oldest first.
    f.page.undo();
    // nodes() lists the newest first. The returning node goes back to its old place behind d, not
    // to the front, and so do the next two.
    QCOMPARE(f.page.nodes(), (List {d, a}));
    f.page.undo();
    QCOMPARE(f.page.nodes(), (List {d, b, a}));
    f.page.undo();
    QCOMPARE(f.page.nodes(), (List {d, c, b, a}));
    QCOMPARE(f.page.count(), 4);
    QVERIFY(a->isVisible() && b->isVisible() && c->isVisible());
}

void tst_HxWhiteboardNodeView::selectAtPicksTheNewest()
{
    PageFixture f;
    auto *older = f.rectangle({0, 0, 100, 100}, Qt::red, 20);
    auto *newer = f.rectangle({0, 0, 100, 100}, Qt::blue, 20);
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    // Strokes 20 wide cover x = -10 to 10 at the left side, so both rectangles lie under this
    // point and the order has to decide.
    f.page.selectAt({5, 50});
    QCOMPARE(edit->selection(), QList<HxWhiteboardNode *> {newer});
    QVERIFY(newer->isSelected() && !older->isSelected());
    f.page.selectAt({50, 50}); // inside the outlines' hole: nothing
    QVERIFY(edit->selection().isEmpty());
    QVERIFY(!newer->isSelected());
    QCOMPARE(edit->count(), 0);
}

void tst_HxWhiteboardNodeView::selectIn()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40});
    auto *b = f.rectangle({100, 0, 40, 40});
    f.rectangle({200, 0, 40, 40});
    // The area spans x = 30 to 110: it meets the right side of a at 40 and the left side of b at
    // 100. Touching is enough, a node need not lie inside.
    f.page.selectIn(QRectF(30, 10, 80, 10));
    QCOMPARE(f.page.selectedEdit()->selection(), (QList<HxWhiteboardNode *> {b, a}));
    QCOMPARE(f.page.selectedEdit()->count(), 2);
    // An area without nodes does not keep the old selection, it empties it.
    f.page.selectIn(QRectF(500, 500, 10, 10));
    QVERIFY(f.page.selectedEdit()->selection().isEmpty());
}

void tst_HxWhiteboardNodeView::deleteAllNodesIsOneStep()
{
    PageFixture f;
    for (int i = 0; i < 5; ++i)
        f.rectangle({i * 50.0, 0, 40, 40});
    const QList<HxWhiteboardNode *> before = f.page.nodes();
    f.page.deleteAllNodes();
    QCOMPARE(f.page.count(), 0);
    QCOMPARE(m_temp.pngFiles().size(), 0);
    f.page.undo();
    // A single undo brings back all five, in their old order.
    QCOMPARE(f.page.nodes(), before);
    QCOMPARE(f.page.count(), 5);
    f.page.undo();
    QCOMPARE(f.page.count(), 4); // the step before was the last insertion
    f.page.deleteAllNodes();
    // If this pushed a step of its own, the undo below would take back only that and leave the
    // page empty.
    f.page.deleteAllNodes(); // an empty page pushes nothing
    f.page.undo();
    QCOMPARE(f.page.count(), 4);
}

void tst_HxWhiteboardNodeView::undoAndRedoClearTheSelection()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40});
    f.rectangle({100, 0, 40, 40});
    f.page.selectAt({0, 20});
    QVERIFY(a->isSelected());
    // This takes back the second rectangle, not a, and yet a loses its selection: the step's
    // target makes no difference.
    f.page.undo();
    QVERIFY(!a->isSelected());
    // Selected again because the undo has just cleared it; otherwise the check after redo would
    // pass without testing anything.
    f.page.selectAt({0, 20});
    f.page.redo();
    QVERIFY(!a->isSelected());
    QVERIFY(f.page.selectedEdit()->selection().isEmpty());
}

void tst_HxWhiteboardNodeView::pushAfterUndosDiscards()
{
    PageFixture f;
    // QPointer turns null when its object is destroyed, so the test can tell deleted nodes from
    // merely unlinked ones.
    QPointer<HxWhiteboardNode> a = f.rectangle({0, 0, 40, 40});
    QPointer<HxWhiteboardNode> b = f.rectangle({100, 0, 40, 40});
    QPointer<HxWhiteboardNode> c = f.rectangle({200, 0, 40, 40});
    QPointer<HxWhiteboardItem> itemB = f.page.itemOf(b);
    QPointer<HxWhiteboardItem> itemC = f.page.itemOf(c);
    f.page.undo();
    f.page.undo();
    QCOMPARE(f.page.count(), 1);
    // Pushing drops the two undone insertions, and with them the nodes b and c and their items,
    // which nothing can bring back now. a stays, as its insertion was not undone.
    QPointer<HxWhiteboardNode> d = f.rectangle({300, 0, 40, 40});
    flushDeletions();
    QVERIFY(b.isNull() && c.isNull());
    QVERIFY(itemB.isNull() && itemC.isNull());
    QVERIFY(!a.isNull() && !d.isNull());
    QCOMPARE(f.page.count(), 2);
    QVERIFY(!f.page.canRedo());
    // Two steps are left, the insertions of d and a, so two undos empty the history.
    f.page.undo();
    f.page.undo();
    QCOMPARE(f.page.count(), 0);
    QVERIFY(!f.page.canUndo());
}

void tst_HxWhiteboardNodeView::activation()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40});
    auto *b = f.rectangle({100, 0, 40, 40});
    f.page.selectAt({0, 20});
    // A hidden page gives up its files and its selection but not its nodes, so activate() can
    // paint them again.
    f.page.deactivate();
    QVERIFY(!f.page.isVisible());
    QVERIFY(a->bufferUrl().isEmpty() && b->bufferUrl().isEmpty());
    QVERIFY(m_temp.pngFiles().isEmpty());
    QVERIFY(!a->isSelected());
    QCOMPARE(f.page.selectedEdit()->count(), 0);
    QCOMPARE(f.page.count(), 2); // hidden pages keep their nodes
    f.page.activate();
    QVERIFY(f.page.isVisible());
    QVERIFY(a->bufferUrl().isValid() && b->bufferUrl().isValid());
    QCOMPARE(m_temp.pngFiles().size(), 2);
}

void tst_HxWhiteboardNodeView::propertyCommands()
{
    PageFixture f;
    auto *node = f.rectangle({0, 0, 40, 40}, Qt::red);
    // Takes the property's name, the old value for undo and the new one for redo. Pushing runs
    // redo, so the width is 9 straight away.
    f.page.pushCommand(new HxPropertyCommand(node, "width", 4.0, 9.0));
    QCOMPARE(node->width(), 9.0);
    // A list undoes in reverse order: red -> green -> blue comes back to red.
    f.page.pushCommand(
        new HxCommandList({new HxPropertyCommand(node, "color", QColor(Qt::red), QColor(Qt::green)),
                           new HxPropertyCommand(node, "color", QColor(Qt::green), QColor(Qt::blue))}));
    QCOMPARE(node->color(), QColor(Qt::blue));
    // Undone from first to last, the list would end on green, the old value of its second command.
    f.page.undo();
    QCOMPARE(node->color(), QColor(Qt::red));
    f.page.undo();
    QCOMPARE(node->width(), 4.0);
    f.page.redo();
    f.page.redo();
    QCOMPARE(node->width(), 9.0);
    QCOMPARE(node->color(), QColor(Qt::blue));
    // Reads the painted file on the top edge, so the redone colour must have reached the image and
    // not just the property.
    QCOMPARE(hxtest::pixelAt(*node, {20, 0}).rgb(), QColor(Qt::blue).rgb());
}

// The page's commands take the nodes they hold unlinked along; the nodes
// still on the page belong to their owner (the item view), which outlives it.
void tst_HxWhiteboardNodeView::pageGoesWithItsHistory()
{
    // Declared outside the block, so the nodes' owner is still there after the page and its
    // history have gone.
    QObject owner;
    QPointer<HxWhiteboardNode> linked, undone;
    {
        HxWhiteboardNodeView page;
        page.activate();
        for (QPointer<HxWhiteboardNode> *node : {&linked, &undone}) {
            auto *rectangle = new HxWhiteboardRectangleNode(&owner);
            rectangle->setStartPoint({0, 0});
            rectangle->setEndPoint({40, 40});
            rectangle->setColor(Qt::red);
            rectangle->setWidth(3);
            page.appendNode(rectangle, new HxWhiteboardItem(&page));
            *node = rectangle;
        }
        // Takes out the second node, which is then held only by its undone command, while the
        // first stays on the page.
        page.undo();
    }
    flushDeletions();
    QVERIFY(undone.isNull());
    // The page's end leaves this node to its owner, and the one file still in the folder is its
    // own; the file of the undone node is gone.
    QVERIFY(!linked.isNull());
    QCOMPARE(m_temp.pngFiles().size(), 1);
}

HXTEST_GUI_MAIN(tst_HxWhiteboardNodeView)
#include "tst_hxwhiteboardnodeview.moc"
