#pragma once

#include <QUndoCommand>

class HxWhiteboardNode;

// Links a node into a page between two neighbours fixed at construction and
// shows it; undo unlinks and hides it and drops its buffer. A node that is
// unlinked when the command goes is deleted with it.
class HxInsertNodeCommand : public QUndoCommand
{
public:
    HxInsertNodeCommand(HxWhiteboardNode *previous, HxWhiteboardNode *node, HxWhiteboardNode *next);
    ~HxInsertNodeCommand() override;

    void undo() override;
    void redo() override;

    // The list steps the page's commands share.
    static void link(HxWhiteboardNode *previous, HxWhiteboardNode *node, HxWhiteboardNode *next);
    static void unlink(HxWhiteboardNode *node);
    static bool isLinked(const HxWhiteboardNode *node);
    static void deleteIfUnlinked(HxWhiteboardNode *node);

private:
    HxWhiteboardNode *m_previous;
    HxWhiteboardNode *m_node;
    HxWhiteboardNode *m_next;
};
