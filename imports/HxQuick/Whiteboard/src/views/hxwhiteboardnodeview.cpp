/*
 * Holds one page: a linked chain of nodes, the items that show them, the selection and an undo
 * stack. Nodes enter and leave the chain through commands pushed on the stack, and each move of
 * the stack triggers recount(), which derives the element count from the chain. Walks start at the
 * tail and so meet the topmost node first. activate() and deactivate() decide whether the nodes
 * hold buffers and whether the page is visible.
 */
#include "hxwhiteboardnodeview.h"
#include "hxwhiteboardnodeview_p.h"

#include "hxdeletenodecommand.h"
#include "hxinsertnodecommand.h"
#include "hxwhiteboarditem.h"
#include "hxwhiteboardnode_p.h"
#include "hxwhiteboardselectededit.h"

#include <QUndoStack>

HxWhiteboardNodeView::HxWhiteboardNodeView(QQuickItem *parent)
    : QQuickItem(parent)
    , d_ptr(new HxWhiteboardNodeViewPrivate)
{
    Q_D(HxWhiteboardNodeView);
    d->stack = new QUndoStack(this);
    // Push, undo and redo all move the stack's index, so this one connection keeps the count up to
    // date.
    connect(d->stack, &QUndoStack::indexChanged, this, &HxWhiteboardNodeView::recount);
    connect(d->stack, &QUndoStack::canUndoChanged, this, &HxWhiteboardNodeView::canUndoChanged);
    connect(d->stack, &QUndoStack::canRedoChanged, this, &HxWhiteboardNodeView::canRedoChanged);
    // Two sentinel nodes enclose the chain and are not part of the drawing. An empty page is head
    // linked to tail, so inserting always has a neighbour on both sides and no walk has to test
    // for null.
    d->head = new HxWhiteboardNode(this);
    d->tail = new HxWhiteboardNode(this);
    HxWhiteboardNodePrivate::get(d->head)->next = d->tail;
    HxWhiteboardNodePrivate::get(d->tail)->previous = d->head;
    d->selectedEdit = new HxWhiteboardSelectedEdit(this);
    // A page starts hidden and appears only through activate().
    setVisible(false);
}

HxWhiteboardNodeView::~HxWhiteboardNodeView()
{
    Q_D(HxWhiteboardNodeView);
    // The commands go first, while the sentinels they may look at still exist.
    delete d->stack;
    d->stack = nullptr;
}

QList<HxWhiteboardNode *> HxWhiteboardNodeView::nodes() const
{
    Q_D(const HxWhiteboardNodeView);
    QList<HxWhiteboardNode *> result;
    // New nodes are put just before the tail, so after adding A, B and C the list is C, B, A.
    for (HxWhiteboardNode *node = HxWhiteboardNodePrivate::get(d->tail)->previous; node != d->head;
         node = HxWhiteboardNodePrivate::get(node)->previous)
        result.append(node);
    return result;
}

HxWhiteboardItem *HxWhiteboardNodeView::itemOf(HxWhiteboardNode *node) const
{
    Q_D(const HxWhiteboardNodeView);
    // Gives null for a node that is unknown here or that was added without an item.
    return d->items.value(node);
}

void HxWhiteboardNodeView::appendNode(HxWhiteboardNode *node, HxWhiteboardItem *item)
{
    Q_D(HxWhiteboardNodeView);
    if (!node)
        return;
    d->items.insert(node, item);
    // Ties the item's life to the node's, whoever destroys the node. The pointer serves only as a
    // key by then, and take() removes the entry so that no dead key stays behind. Deleting a null
    // item does nothing.
    connect(node, &QObject::destroyed, this, [this, node] {
        Q_D(HxWhiteboardNodeView);
        delete d->items.take(node);
    });
    auto *command = new HxInsertNodeCommand(HxWhiteboardNodePrivate::get(d->tail)->previous, node, d->tail);
    d->selectedEdit->commitPending();
    // push() runs the command's redo() at once, and it discards any undone commands that could
    // still have been redone.
    d->stack->push(command);
}

void HxWhiteboardNodeView::erase(const QPainterPath &area)
{
    Q_D(HxWhiteboardNodeView);
    // Called for every eraser move with each node of the page: the nodes are
    // walked in place (topmost first, as nodes() lists them) and a node whose
    // outline's control points lie apart from the area's is passed over
    // before QPainterPath::intersects copies both paths into its clipper,
    // which then makes that very test first and answers false.
    const QRectF areaBounds = area.controlPointRect();
    // Hits are collected first, because a pushed delete command runs at once and would change the
    // chain during the walk.
    QList<HxWhiteboardNode *> hit;
    for (HxWhiteboardNode *node = HxWhiteboardNodePrivate::get(d->tail)->previous; node != d->head;
         node = HxWhiteboardNodePrivate::get(node)->previous) {
        const QPainterPath &outline = HxWhiteboardNodePrivate::get(node)->outline;
        const QRectF bounds = outline.controlPointRect();
        // The boxes are apart when the larger start lies beyond the smaller end. For x ranges 0 to
        // 10 and 12 to 20, 12 > 10 skips the node; ranges that just touch at 10 go on to the exact
        // test.
        if (qMax(bounds.x(), areaBounds.x())
                > qMin(bounds.x() + bounds.width(), areaBounds.x() + areaBounds.width())
            || qMax(bounds.y(), areaBounds.y())
                > qMin(bounds.y() + bounds.height(), areaBounds.y() + areaBounds.height()))
            continue;
        if (outline.intersects(area))
            hit.append(node);
    }
    for (HxWhiteboardNode *node : qAsConst(hit))
        d->stack->push(new HxDeleteNodeCommand(node));
}

void HxWhiteboardNodeView::selectAt(const QPointF &point)
{
    Q_D(HxWhiteboardNodeView);
    for (HxWhiteboardNode *node : nodes()) {
        if (node->contains(point)) {
            // The walk runs from the top, so the first hit is the node seen at that point and
            // lower ones are left out.
            d->selectedEdit->setSelection({node});
            return;
        }
    }
    // A point that hits no node clears the selection.
    d->selectedEdit->setSelection({});
}

void HxWhiteboardNodeView::selectIn(const QRectF &rect)
{
    Q_D(HxWhiteboardNodeView);
    QList<HxWhiteboardNode *> hit;
    for (HxWhiteboardNode *node : nodes()) {
        if (node->intersects(rect))
            hit.append(node);
    }
    d->selectedEdit->setSelection(hit);
}

void HxWhiteboardNodeView::activate()
{
    // deactivate() released these buffers, so each node has to render again.
    for (HxWhiteboardNode *node : nodes())
        node->invalidateBuffer();
    setVisible(true);
}

void HxWhiteboardNodeView::deactivate()
{
    Q_D(HxWhiteboardNodeView);
    for (HxWhiteboardNode *node : nodes())
        node->releaseBuffer();
    setVisible(false);
    // A hidden page keeps no selection, so returning to it starts with nothing selected.
    d->selectedEdit->setSelection({});
}

void HxWhiteboardNodeView::undo()
{
    Q_D(HxWhiteboardNodeView);
    // The selection is dropped before the stack moves, because the step may take selected nodes
    // out of the chain. redo() does the same.
    d->selectedEdit->setSelection({});
    d->stack->undo();
}

void HxWhiteboardNodeView::redo()
{
    Q_D(HxWhiteboardNodeView);
    d->selectedEdit->setSelection({});
    d->stack->redo();
}

bool HxWhiteboardNodeView::canUndo() const
{
    Q_D(const HxWhiteboardNodeView);
    return d->stack->canUndo();
}

bool HxWhiteboardNodeView::canRedo() const
{
    Q_D(const HxWhiteboardNodeView);
    return d->stack->canRedo();
}

void HxWhiteboardNodeView::pushCommand(QUndoCommand *command)
{
    Q_D(HxWhiteboardNodeView);
    // The selection settles its pending work first, so anything it pushes itself lies below this
    // command and is undone after it.
    d->selectedEdit->commitPending();
    d->stack->push(command);
}

void HxWhiteboardNodeView::deleteSelectedNodes()
{
    Q_D(HxWhiteboardNodeView);
    d->selectedEdit->deleteSelectedNodes();
}

void HxWhiteboardNodeView::deleteAllNodes()
{
    Q_D(HxWhiteboardNodeView);
    // Deleting everything takes the same path as deleting a selection.
    d->selectedEdit->setSelection(nodes());
    d->selectedEdit->deleteSelectedNodes();
}

int HxWhiteboardNodeView::count() const
{
    Q_D(const HxWhiteboardNodeView);
    return d->count;
}

HxWhiteboardSelectedEdit *HxWhiteboardNodeView::selectedEdit() const
{
    Q_D(const HxWhiteboardNodeView);
    return d->selectedEdit;
}

void HxWhiteboardNodeView::recount()
{
    Q_D(HxWhiteboardNodeView);
    // The chain is counted anew instead of adding or subtracting one, so the result holds whatever
    // a command did. A command that leaves the number of nodes unchanged emits nothing.
    const int linked = nodes().size();
    if (linked == d->count)
        return;
    d->count = linked;
    emit countChanged();
}
