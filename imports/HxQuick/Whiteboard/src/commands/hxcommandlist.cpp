/*
 * Replays a fixed set of commands forwards and undoes them backwards, so each undo meets the state
 * its own redo left.
 */
#include "hxcommandlist.h"

HxCommandList::HxCommandList(const QVector<QUndoCommand *> &commands)
    : m_commands(commands)
{
}

HxCommandList::~HxCommandList()
{
    qDeleteAll(m_commands);
}

void HxCommandList::undo()
{
    for (auto it = m_commands.crbegin(); it != m_commands.crend(); ++it)
        (*it)->undo();
}

void HxCommandList::redo()
{
    for (QUndoCommand *command : qAsConst(m_commands))
        command->redo();
}
