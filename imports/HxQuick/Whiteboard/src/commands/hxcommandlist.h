#pragma once

#include <QUndoCommand>
#include <QVector>

// Several commands as one undo step: redo runs them in order, undo in
// reverse order. The list owns its commands.
class HxCommandList : public QUndoCommand
{
public:
    explicit HxCommandList(const QVector<QUndoCommand *> &commands);
    ~HxCommandList() override;

    void undo() override;
    void redo() override;

    int size() const { return m_commands.size(); }

private:
    QVector<QUndoCommand *> m_commands;
};
