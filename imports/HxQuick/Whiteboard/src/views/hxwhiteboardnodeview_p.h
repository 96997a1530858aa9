#pragma once

#include "hxwhiteboardnodeview.h"

#include "hxwhiteboarditem.h"

#include <QHash>
#include <QPointer>

class QUndoStack;

class HxWhiteboardNodeViewPrivate
{
public:
    QUndoStack *stack = nullptr;
    // Sentinels: head.next is the oldest node, tail.previous the newest.
    HxWhiteboardNode *head = nullptr;
    HxWhiteboardNode *tail = nullptr;
    int count = 0;
    HxWhiteboardSelectedEdit *selectedEdit = nullptr;
    // Held weakly: a delegate item may also go with its parent item.
    QHash<HxWhiteboardNode *, QPointer<HxWhiteboardItem>> items;
};
