/*
 * Restyles and deletes the selected nodes of a page while keeping the undo history to one step per
 * run of pushes of the same kind. setSelection records the nodes' style values in one snapshot per
 * kind; a push writes the new value straight to the nodes and only marks its kind as pending.
 * commitPending later compares the snapshot with the last pushed value and hands the differences
 * to the page as commands. The snapshots must therefore keep the values from before the first push
 * until the commit, and pending work is committed before the selection or the kind changes.
 */
#include "hxwhiteboardselectededit.h"
#include "hxwhiteboardselectededit_p.h"

#include "hxcommandlist.h"
#include "hxdeletenodecommand.h"
#include "hxinsertnodecommand.h"
#include "hxpropertycommand.h"
#include "hxwhiteboardnode.h"
#include "hxwhiteboardnodeview.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSelectedEdit, "Hx.WhiteboardSelectedEdit")

namespace {

using Kind = HxWhiteboardSelectedEditPrivate::Kind;
// Fixes the meaning of the flags arrays: index 0 is colour, 1 font size, 2 width. This is not the
// order of the Kind enum, so a flag must not be indexed by a Kind.
constexpr Kind kinds[3] = {Kind::Color, Kind::FontSize, Kind::Width};

bool sameValue(Kind kind, const QVariant &a, const QVariant &b)
{
    if (kind == Kind::Color)
        return a.value<QColor>() == b.value<QColor>();
    // The tolerance is relative to the smaller of the two numbers, so 0.0 matches nothing but 0.0.
    return qFuzzyCompare(a.toDouble(), b.toDouble());
}

} // namespace

HxWhiteboardSelectedEditPrivate::HxWhiteboardSelectedEditPrivate(HxWhiteboardSelectedEdit *q,
                                                                 HxWhiteboardNodeView *page)
    : q_ptr(q)
    , page(page)
{
}

// These names go to property() and setProperty(). An undeclared name reads back as an invalid
// QVariant, which is how takeSnapshots finds that a node lacks a property.
const char *HxWhiteboardSelectedEditPrivate::propertyName(Kind kind)
{
    switch (kind) {
    case Color:
        return "color";
    case Width:
        return "width";
    case FontSize:
        return "fontSize";
    case None:
        break;
    }
    return "";
}

HxWhiteboardSelectedEditPrivate::Snapshot &HxWhiteboardSelectedEditPrivate::snapshot(Kind kind)
{
    // Whatever is neither Color nor Width lands on the font size, None included, so callers rule
    // out None first.
    return kind == Color ? colorSnapshot : kind == Width ? widthSnapshot : fontSizeSnapshot;
}

const HxWhiteboardSelectedEditPrivate::Snapshot &HxWhiteboardSelectedEditPrivate::snapshot(Kind kind) const
{
    return kind == Color ? colorSnapshot : kind == Width ? widthSnapshot : fontSizeSnapshot;
}

QVariant HxWhiteboardSelectedEditPrivate::pushedValue(Kind kind) const
{
    return kind == Color ? QVariant(color) : QVariant(kind == Width ? width : fontSize);
}

// Reads the live property and not the recorded value, which may date from before pushes that are
// still pending. An empty snapshot gives false, so repeating a value on a selection without the
// property does nothing.
bool HxWhiteboardSelectedEditPrivate::anyDiffers(Kind kind, const QVariant &value) const
{
    const Snapshot &nodes = snapshot(kind);
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        if (!sameValue(kind, it.key()->property(propertyName(kind)), value))
            return true;
    }
    return false;
}

// Reads each property from every selected node while all of them have it. A
// property that some node lacks is not edited on this selection at all: its
// snapshots are dropped, so a push cannot reach only the nodes before it.
void HxWhiteboardSelectedEditPrivate::takeSnapshots(bool flags[3])
{
    for (HxWhiteboardNode *node : qAsConst(selection)) {
        node->setSelected(true);
        for (int k = 0; k < 3; ++k) {
            // Once one node has lacked the property, the remaining nodes are not asked for it.
            if (!flags[k])
                continue;
            const QVariant value = node->property(propertyName(kinds[k]));
            if (value.isValid())
                snapshot(kinds[k]).insert(node, value);
            else
                flags[k] = false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!flags[k])
            snapshot(kinds[k]).clear();
    }
}

// Each field is set before its signal, so a handler reads the new value, and an unchanged flag
// stays silent. The indices follow the kinds table.
void HxWhiteboardSelectedEditPrivate::announceFlags(const bool flags[3])
{
    Q_Q(HxWhiteboardSelectedEdit);
    if (colorSelected != flags[0]) {
        colorSelected = flags[0];
        emit q->colorSelectedChanged();
    }
    if (fontSizeSelected != flags[1]) {
        fontSizeSelected = flags[1];
        emit q->fontSizeSelectedChanged();
    }
    if (widthSelected != flags[2]) {
        widthSelected = flags[2];
        emit q->widthSelectedChanged();
    }
}

void HxWhiteboardSelectedEditPrivate::push(Kind kind)
{
    Q_Q(HxWhiteboardSelectedEdit);
    // The other kind is committed from its own snapshot and its own stored value, so the value
    // just stored for this kind does not disturb it.
    if (pending != None && pending != kind)
        q->commitPending();
    Snapshot &nodes = snapshot(kind);
    if (nodes.isEmpty())
        return;
    const QVariant value = pushedValue(kind);
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        // A selected node that the eraser took off the page is left alone.
        if (HxInsertNodeCommand::isLinked(it.key()))
            it.key()->setProperty(propertyName(kind), value);
    }
    // Pushes of the same kind leave the snapshot alone. With a node at width 4, pushes of 6 and 8
    // still have 4 recorded, and the commit makes a single step from 4 to 8.
    pending = kind;
}

// Returns null when the node's recorded value already equals the pushed one, so dragging a width
// from 4 to 6 and back to 4 leaves no undo step. An old value that cannot be converted counts as
// an invalid colour or as 0.0.
QUndoCommand *HxWhiteboardSelectedEditPrivate::commandFor(Kind kind, HxWhiteboardNode *node,
                                                          const QVariant &old) const
{
    if (kind == Color) {
        const QColor oldColor = old.canConvert<QColor>() ? old.value<QColor>() : QColor();
        if (oldColor == color)
            return nullptr;
        return new HxPropertyCommand(node, "color", QVariant(oldColor), QVariant(color));
    }
    const double stored = kind == Width ? width : fontSize;
    bool ok = false;
    double oldValue = old.toDouble(&ok);
    if (!ok)
        oldValue = 0.0;
    if (qFuzzyCompare(oldValue, stored))
        return nullptr;
    return new HxPropertyCommand(node, propertyName(kind), oldValue, stored);
}

// The page is also the QObject parent, so the editor is deleted with it at the latest and the
// plain page pointer stays valid.
HxWhiteboardSelectedEdit::HxWhiteboardSelectedEdit(HxWhiteboardNodeView *page)
    : QObject(page)
    , d_ptr(new HxWhiteboardSelectedEditPrivate(this, page))
{
}

// Defaulted here because QScopedPointer needs the complete private class to delete it.
HxWhiteboardSelectedEdit::~HxWhiteboardSelectedEdit() = default;

void HxWhiteboardSelectedEdit::setSelection(const QList<HxWhiteboardNode *> &nodes)
{
    Q_D(HxWhiteboardSelectedEdit);
    // Has to come first: the commit reads the old selection's snapshots, which are cleared below.
    commitPending();
    if (nodes.size() != d->count) {
        d->count = nodes.size();
        // Handlers called directly from here see the new count but still the old selection and
        // flags.
        emit countChanged();
    }
    d->colorSnapshot.clear();
    d->widthSnapshot.clear();
    d->fontSizeSnapshot.clear();
    // The old nodes are deselected before takeSnapshots selects the new ones, so a node in both
    // lists ends up selected.
    for (HxWhiteboardNode *node : qAsConst(d->selection))
        node->setSelected(false);
    d->selection = nodes;
    bool flags[3];
    // An empty selection starts with every flag false; otherwise a property counts as shared until
    // a node proves to lack it.
    std::fill(flags, flags + 3, !nodes.isEmpty());
    d->takeSnapshots(flags);
    d->announceFlags(flags);
}

QList<HxWhiteboardNode *> HxWhiteboardSelectedEdit::selection() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->selection;
}

void HxWhiteboardSelectedEdit::commitPending()
{
    Q_D(HxWhiteboardSelectedEdit);
    const auto kind = d->pending;
    // Cleared before any command is pushed, so a nested call during the push finds nothing pending
    // and returns.
    d->pending = HxWhiteboardSelectedEditPrivate::None;
    if (kind == HxWhiteboardSelectedEditPrivate::None)
        return;
    // Indexed by Kind, so the entries must stay in the order of that enum.
    static const char *const lines[]
        = {"", "pushCommands Color", "pushCommands Width", "pushCommands FontSize"};
    qCInfo(lcSelectedEdit, "%s", lines[kind]);
    QVector<QUndoCommand *> commands;
    auto &nodes = d->snapshot(kind);
    const QVariant stored = d->pushedValue(kind);
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (QUndoCommand *command = d->commandFor(kind, it.key(), it.value()))
            commands.append(command);
        // The pushed value becomes the starting point of the next step: after a commit from 4 to
        // 8, a push of 10 is undone to 8.
        it.value() = stored;
    }
    if (commands.size() > 1)
        d->page->pushCommand(new HxCommandList(commands));
    else if (commands.size() == 1)
        d->page->pushCommand(commands.first());
}

void HxWhiteboardSelectedEdit::pushColor(const QColor &color)
{
    Q_D(HxWhiteboardSelectedEdit);
    // The stored colour is the last one pushed and says nothing about the present nodes. After a
    // change of selection or an undo they may differ from it, so a repeated colour is still
    // applied if some node needs it.
    if (color == d->color) {
        if (!d->anyDiffers(HxWhiteboardSelectedEditPrivate::Color, color))
            return;
    } else {
        d->color = color;
        emit colorChanged();
    }
    d->push(HxWhiteboardSelectedEditPrivate::Color);
}

void HxWhiteboardSelectedEdit::pushWidth(double width)
{
    Q_D(HxWhiteboardSelectedEdit);
    if (qFuzzyCompare(width, d->width)) {
        if (!d->anyDiffers(HxWhiteboardSelectedEditPrivate::Width, width))
            return;
    } else {
        // Stored even when no selected node can take it, and before push(), which reads the value
        // from this field.
        d->width = width;
        emit widthChanged();
    }
    d->push(HxWhiteboardSelectedEditPrivate::Width);
}

void HxWhiteboardSelectedEdit::pushFontSize(double size)
{
    Q_D(HxWhiteboardSelectedEdit);
    if (qFuzzyCompare(size, d->fontSize)) {
        if (!d->anyDiffers(HxWhiteboardSelectedEditPrivate::FontSize, size))
            return;
    } else {
        d->fontSize = size;
        emit fontSizeChanged();
    }
    d->push(HxWhiteboardSelectedEditPrivate::FontSize);
}

void HxWhiteboardSelectedEdit::deleteSelectedNodes()
{
    Q_D(HxWhiteboardSelectedEdit);
    // Copied because setSelection({}) empties the stored list. That call also commits a pending
    // restyle, which puts it ahead of the deletion in the undo history.
    const QList<HxWhiteboardNode *> nodes = d->selection;
    setSelection({});
    QVector<QUndoCommand *> commands;
    for (HxWhiteboardNode *node : nodes) {
        node->setSelected(false);
        // A selected node that the eraser already took off the page has no
        // neighbours to return to.
        if (HxInsertNodeCommand::isLinked(node))
            commands.append(new HxDeleteNodeCommand(node));
    }
    // All deletions go into one list, so a single undo brings the nodes back together.
    if (!commands.isEmpty())
        d->page->pushCommand(new HxCommandList(commands));
}

void HxWhiteboardSelectedEdit::deleteAllNodes()
{
    // Covers the selected nodes only; nodes outside the selection stay on the page.
    deleteSelectedNodes();
}

int HxWhiteboardSelectedEdit::count() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->count;
}

bool HxWhiteboardSelectedEdit::colorSelected() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->colorSelected;
}

bool HxWhiteboardSelectedEdit::fontSizeSelected() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->fontSizeSelected;
}

bool HxWhiteboardSelectedEdit::widthSelected() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->widthSelected;
}

// The last colour pushed, not one read from the selected nodes; it is an invalid QColor until the
// first push.
QColor HxWhiteboardSelectedEdit::color() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->color;
}

double HxWhiteboardSelectedEdit::width() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->width;
}

double HxWhiteboardSelectedEdit::fontSize() const
{
    Q_D(const HxWhiteboardSelectedEdit);
    return d->fontSize;
}
