#pragma once

#include <QUndoCommand>

class HxWhiteboardNode;

// Unlinks a node from its page and hides it (neighbours taken at redo);
// undo links it back and shows it. A node that is unlinked when the command
// goes is deleted with it.
class HxDeleteNodeCommand : public QUndoCommand
{
public:
    explicit HxDeleteNodeCommand(HxWhiteboardNode *node);
    ~HxDeleteNodeCommand() override;

    void undo() override;
    void redo() override;

private:
    HxWhiteboardNode *m_node;
    HxWhiteboardNode *m_previous = nullptr;
    HxWhiteboardNode *m_next = nullptr;
};
