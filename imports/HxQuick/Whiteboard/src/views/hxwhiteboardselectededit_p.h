/*
 * Holds the state behind the selection editor: the selected nodes, the last pushed value of each
 * kind, and per kind a snapshot of the nodes' values that a commit turns into undo commands. The
 * bool arrays passed between the methods run colour, font size, width.
 */
#pragma once

#include "hxwhiteboardselectededit.h"

#include <QMap>
#include <QVariant>

class QUndoCommand;

class HxWhiteboardSelectedEditPrivate
{
    Q_DECLARE_PUBLIC(HxWhiteboardSelectedEdit)

public:
    // The numeric values index the log texts in commitPending.
    enum Kind { None, Color, Width, FontSize };
    using Snapshot = QMap<HxWhiteboardNode *, QVariant>;

    explicit HxWhiteboardSelectedEditPrivate(HxWhiteboardSelectedEdit *q, HxWhiteboardNodeView *page);

    static const char *propertyName(Kind kind);
    Snapshot &snapshot(Kind kind);
    const Snapshot &snapshot(Kind kind) const;
    QVariant pushedValue(Kind kind) const;
    // Whether some selected node of the snapshot differs from the value.
    bool anyDiffers(Kind kind, const QVariant &value) const;
    void takeSnapshots(bool flags[3]);
    void announceFlags(const bool flags[3]);
    // Applies the value of the kind's last push to the snapshot's nodes.
    void push(Kind kind);
    QUndoCommand *commandFor(Kind kind, HxWhiteboardNode *node, const QVariant &old) const;

    HxWhiteboardSelectedEdit *const q_ptr;
    HxWhiteboardNodeView *const page;
    QList<HxWhiteboardNode *> selection;
    int count = 0;
    bool colorSelected = false;
    bool fontSizeSelected = false;
    bool widthSelected = false;
    QColor color;
    double width = 0.0;
    double fontSize = 14.0;
    // A snapshot is empty when some selected node lacks the property.
    Snapshot colorSnapshot;
    Snapshot widthSnapshot;
    Snapshot fontSizeSnapshot;
    // The kind with pushes applied to nodes but not yet committed.
    Kind pending = None;
};
