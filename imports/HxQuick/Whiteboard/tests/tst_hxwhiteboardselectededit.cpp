// Restyling the selection: pushes apply at once and become one undo step per
// kind on the next commit; the flags of mixed selections; deletion of the
// selection as one step; and the files a run of pushes leaves.
#include "hxwhiteboardpagefixture.h"
#include "hxwhiteboardtest.h"

#include "hxpropertycommand.h"
#include "hxwhiteboardselectededit.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QUndoStack>

using hxtest::PageFixture;
using List = QList<HxWhiteboardNode *>;

namespace {

// The undo stack is found as a child of the page. Its index is the number of commands now applied,
// so it goes down on undo, which count() would not do.
int steps(const HxWhiteboardNodeView &page)
{
    return page.findChild<QUndoStack *>()->index();
}

} // namespace

// The tests build a page with the fixture, select nodes through its selectedEdit() and push
// styles. A push changes the nodes at once but stays off the undo stack until something commits
// it, so the tests compare steps() before and after the commit and then undo to see which values
// come back.
class tst_HxWhiteboardSelectedEdit : public QObject
{
    Q_OBJECT

private slots:
    void pushesOfOneKindAreOneStep_data();
    void pushesOfOneKindAreOneStep();
    void commitTriggers_data();
    void commitTriggers();
    void flags_data();
    void flags();
    void widthOnMixedSelectionChangesNothing();
    void sameColourReachesANewSelection();
    void pushOnEmptySelection();
    void fontSizePush();
    void deleteSelectedNodes();
    void erasedSelectedNode();
    void countDropsWhenThePageIsHidden();
    void manyPushesOneFilePerNode();

private:
    hxtest::WhiteboardTempFolder m_temp;
};

void tst_HxWhiteboardSelectedEdit::pushesOfOneKindAreOneStep_data()
{
    QTest::addColumn<int>("nodes");
    QTest::newRow("one node: a property command") << 1;
    QTest::newRow("three nodes: a command list") << 3;
}

void tst_HxWhiteboardSelectedEdit::pushesOfOneKindAreOneStep()
{
    QFETCH(int, nodes);
    PageFixture f;
    // The originals differ so that undo has to restore each node's own colour, not one shared
    // value. The first pushed colour equals the first node's original, which covers a push that
    // changes nothing on that node.
    const QColor original[3] = {Qt::red, Qt::darkYellow, Qt::magenta};
    List selection;
    for (int i = 0; i < nodes; ++i)
        selection << f.rectangle({i * 60.0, 0, 40, 40}, original[i]);
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    edit->setSelection(selection);
    const int before = steps(f.page);
    for (const QColor &c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        edit->pushColor(c);
        QCOMPARE(hxtest::pixelAt(*selection.first(), {20, 0}).rgb(), c.rgb()); // re-rendered at once
    }
    // Three pushes have left the index as it was; clearing the selection then adds exactly one
    // step. Undoing it goes back to the originals and not to green, the colour before the last
    // push, and redo gives blue, the last one.
    QCOMPARE(steps(f.page), before);
    edit->setSelection({});
    QCOMPARE(steps(f.page), before + 1);
    f.page.undo();
    for (int i = 0; i < nodes; ++i)
        QCOMPARE(selection[i]->property("color").value<QColor>(), original[i]);
    f.page.redo();
    for (HxWhiteboardNode *node : selection)
        QCOMPARE(node->property("color").value<QColor>(), QColor(Qt::blue));
}

void tst_HxWhiteboardSelectedEdit::commitTriggers_data()
{
    // stepsAdded is the net change of the index. An insertion counts 2, the pending colour and
    // then the insertion itself; undo counts 0, one step committed and the same one taken back.
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("stepsAdded");
    QTest::newRow("selection change") << "select" << 1;
    QTest::newRow("push of another kind") << "width" << 1; // the width edit stays pending
    QTest::newRow("node inserted") << "insert" << 2;
    QTest::newRow("command pushed") << "command" << 2;
    QTest::newRow("undo") << "undo" << 0; // committed, then undone at once
}

void tst_HxWhiteboardSelectedEdit::commitTriggers()
{
    QFETCH(QString, trigger);
    QFETCH(int, stepsAdded);
    PageFixture f;
    auto *node = f.rectangle({0, 0, 40, 40}, Qt::red, 4);
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    edit->setSelection({node});
    const int before = steps(f.page);
    edit->pushColor(Qt::blue);
    if (trigger == "select")
        edit->setSelection({});
    else if (trigger == "width")
        edit->pushWidth(9);
    else if (trigger == "insert")
        f.rectangle({100, 0, 40, 40});
    else if (trigger == "command")
        f.page.pushCommand(new HxPropertyCommand(node, "width", 4.0, 6.0));
    else
        f.page.undo();
    QCOMPARE(steps(f.page), before + stepsAdded);
    if (trigger == "undo") {
        QCOMPARE(node->color(), QColor(Qt::red));
        QVERIFY(f.page.canRedo());
        return;
    }
    // The colour step restores the colour from before the push.
    while (node->color() == QColor(Qt::blue))
        f.page.undo();
    QCOMPARE(node->color(), QColor(Qt::red));
}

void tst_HxWhiteboardSelectedEdit::flags_data()
{
    // A flag is true only if the whole selection has the property: one text among rectangles turns
    // width off, and the rectangles turn font size off. An empty selection has none of the three.
    QTest::addColumn<int>("rectangles");
    QTest::addColumn<int>("texts");
    QTest::addColumn<bool>("color");
    QTest::addColumn<bool>("width");
    QTest::addColumn<bool>("fontSize");
    QTest::newRow("empty") << 0 << 0 << false << false << false;
    QTest::newRow("shapes") << 2 << 0 << true << true << false;
    QTest::newRow("texts") << 0 << 2 << true << false << true;
    QTest::newRow("two rectangles and a text") << 2 << 1 << true << false << false;
}

void tst_HxWhiteboardSelectedEdit::flags()
{
    QFETCH(int, rectangles);
    QFETCH(int, texts);
    PageFixture f;
    List selection;
    for (int i = 0; i < rectangles; ++i)
        selection << f.rectangle({i * 60.0, 0, 40, 40});
    for (int i = 0; i < texts; ++i)
        selection << f.text({i * 60, 100}, QStringLiteral("note"));
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    QSignalSpy count(edit, &HxWhiteboardSelectedEdit::countChanged);
    QSignalSpy colorSelected(edit, &HxWhiteboardSelectedEdit::colorSelectedChanged);
    edit->setSelection(selection);
    QTEST(edit->colorSelected(), "color");
    QTEST(edit->widthSelected(), "width");
    QTEST(edit->fontSizeSelected(), "fontSize");
    QCOMPARE(edit->count(), selection.size());
    // The signals come once per change of the selection, not once per node, and setting an empty
    // selection on an empty one is silent.
    QCOMPARE(count.count(), selection.isEmpty() ? 0 : 1);
    QCOMPARE(colorSelected.count(), selection.isEmpty() ? 0 : 1);
    for (HxWhiteboardNode *node : selection)
        QVERIFY(node->isSelected());
}

// Rectangles read before the text node of the selection have a width, the
// text node has none: the width is not the selection's, so nothing changes.
void tst_HxWhiteboardSelectedEdit::widthOnMixedSelectionChangesNothing()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40}, Qt::red, 4);
    auto *b = f.rectangle({60, 0, 40, 40}, Qt::red, 4);
    auto *text = f.text({0, 100}, QStringLiteral("note"));
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    edit->setSelection({a, b, text});
    const int before = steps(f.page);
    // Neither push applies to all three nodes, so both have to leave the nodes alone and record
    // nothing. That is why the colour push below accounts for the only new step.
    edit->pushWidth(12);
    edit->pushFontSize(30);
    QCOMPARE(a->width(), 4.0);
    QCOMPARE(b->width(), 4.0);
    QCOMPARE(text->fontSize(), 14.0);
    edit->pushColor(Qt::blue); // the colour is shared by all three
    QCOMPARE(text->color(), QColor(Qt::blue));
    edit->setSelection({});
    QCOMPARE(steps(f.page), before + 1);
}

void tst_HxWhiteboardSelectedEdit::sameColourReachesANewSelection()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40}, Qt::black);
    auto *b = f.rectangle({60, 0, 40, 40}, Qt::black);
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    QSignalSpy colorChanged(edit, &HxWhiteboardSelectedEdit::colorChanged);
    edit->setSelection({a});
    edit->pushColor(Qt::red);
    // Changing the selection commits the step for the first node, so "before" already includes it
    // and the later undo touches only the second.
    edit->setSelection({b});
    const int before = steps(f.page);
    // The stored colour is already red, but the new node is still black. Comparing only with the
    // stored value would skip the push, so the nodes have to be looked at too.
    edit->pushColor(Qt::red);
    QCOMPARE(b->color(), QColor(Qt::red));
    QCOMPARE(colorChanged.count(), 1); // the stored colour did not change
    edit->pushColor(Qt::red); // now every selected node has it
    edit->setSelection({});
    QCOMPARE(steps(f.page), before + 1);
    f.page.undo();
    QCOMPARE(b->color(), QColor(Qt::black));
    QCOMPARE(a->color(), QColor(Qt::red));
}

void tst_HxWhiteboardSelectedEdit::pushOnEmptySelection()
{
    PageFixture f;
    f.rectangle({0, 0, 40, 40});
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    QSignalSpy colorChanged(edit, &HxWhiteboardSelectedEdit::colorChanged);
    const int before = steps(f.page);
    // With nothing selected the colour is still stored and announced, but no node changes, so
    // neither an explicit commit nor a selection change may add an empty step.
    edit->pushColor(Qt::green);
    QCOMPARE(edit->color(), QColor(Qt::green));
    QCOMPARE(colorChanged.count(), 1);
    edit->commitPending();
    edit->setSelection({});
    QCOMPARE(steps(f.page), before);
}

void tst_HxWhiteboardSelectedEdit::fontSizePush()
{
    PageFixture f;
    auto *text = f.text({10, 10}, QStringLiteral("Board"), 14);
    const QRectF small = text->outlineHitBox();
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    edit->setSelection({text});
    edit->pushFontSize(32);
    QCOMPARE(text->fontSize(), 32.0);
    QVERIFY(text->outlineHitBox().height() > small.height());
    // The text is measured and rendered again with the push, so the picture's size has to match
    // the new hit box, not the old one.
    QCOMPARE(hxtest::bufferImage(*text).size(), text->outlineHitBox().size().toSize());
    f.page.undo(); // commits first, then undoes the font size
    QCOMPARE(text->fontSize(), 14.0);
    QCOMPARE(text->outlineHitBox(), small);
}

void tst_HxWhiteboardSelectedEdit::deleteSelectedNodes()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40});
    auto *b = f.rectangle({60, 0, 40, 40});
    auto *c = f.rectangle({120, 0, 40, 40});
    auto *d = f.rectangle({180, 0, 40, 40});
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    // The selection is deliberately not in page order. After the undo the nodes have to be back in
    // their old places, newest first, whatever order they were selected in.
    edit->setSelection({c, a, b});
    const int before = steps(f.page);
    f.page.deleteSelectedNodes();
    QCOMPARE(steps(f.page), before + 1);
    QCOMPARE(f.page.nodes(), List {d});
    // A deleted node is only hidden and deselected. The object stays alive for the undo step,
    // which is why the pointer can still be used here.
    QVERIFY(!a->isSelected() && !a->isVisible());
    QCOMPARE(edit->count(), 0);
    f.page.deleteSelectedNodes(); // nothing selected: nothing pushed
    QCOMPARE(steps(f.page), before + 1);
    f.page.undo();
    QCOMPARE(f.page.nodes(), (List {d, c, b, a}));
}

// The selection outlasts a change of tool, so a selected node may be erased.
void tst_HxWhiteboardSelectedEdit::erasedSelectedNode()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40}, Qt::red);
    auto *b = f.rectangle({60, 0, 40, 40}, Qt::red);
    HxWhiteboardSelectedEdit *edit = f.page.selectedEdit();
    edit->setSelection({a, b});
    QPainterPath area;
    // The area spans x -5 to 5 and y 15 to 25, so it crosses the left edge of the first rectangle
    // at x 0 and stays far from the second, which starts at 60.
    area.addRect(-5, 15, 10, 10);
    f.page.erase(area);
    QCOMPARE(f.page.nodes(), List {b});
    edit->pushColor(Qt::blue);
    QCOMPARE(b->color(), QColor(Qt::blue));
    QCOMPARE(a->color(), QColor(Qt::red));
    QVERIFY(a->bufferUrl().isEmpty()); // hidden nodes are not rendered
    // Deleting commits the pending colour first. The stack then holds erasing, colour and
    // deletion, which the three undos below take back in reverse.
    f.page.deleteSelectedNodes();
    QVERIFY(f.page.nodes().isEmpty());
    f.page.undo(); // the deletion
    f.page.undo(); // the colour
    f.page.undo(); // the erasing
    QCOMPARE(f.page.nodes(), (List {b, a}));
    QCOMPARE(b->color(), QColor(Qt::red));
}

void tst_HxWhiteboardSelectedEdit::countDropsWhenThePageIsHidden()
{
    PageFixture f;
    auto *a = f.rectangle({0, 0, 40, 40});
    f.page.selectedEdit()->setSelection({a});
    // The spy is made after the selection is set, so it counts only the drop to 0.
    QSignalSpy count(f.page.selectedEdit(), &HxWhiteboardSelectedEdit::countChanged);
    f.page.deactivate();
    QCOMPARE(f.page.selectedEdit()->count(), 0);
    QCOMPARE(count.count(), 1);
}

void tst_HxWhiteboardSelectedEdit::manyPushesOneFilePerNode()
{
    PageFixture f;
    List selection;
    for (int i = 0; i < 3; ++i)
        selection << f.rectangle({i * 60.0, 0, 40, 40});
    f.text({0, 100}, QStringLiteral("not selected"));
    f.page.selectedEdit()->setSelection(selection);
    // The hue differs between any two neighbouring pushes, also where it wraps from 359 to 0, so
    // every push really renders a new picture.
    for (int i = 0; i < 1000; ++i)
        f.page.selectedEdit()->pushColor(QColor::fromHsv(i % 360, 255, 128 + i % 2));
    // Three selected nodes and one text give four files: a new picture has to replace the node's
    // old one instead of adding to it. The undo below renders again and is held to the same
    // number.
    QCOMPARE(m_temp.pngFiles().size(), 4);
    f.page.selectedEdit()->setSelection({});
    f.page.undo();
    QCOMPARE(m_temp.pngFiles().size(), 4);
}

HXTEST_GUI_MAIN(tst_HxWhiteboardSelectedEdit)
#include "tst_hxwhiteboardselectededit.moc"
