/*
 * Takes a node out of its chain and puts it back between the same neighbours, using the list steps
 * of HxInsertNodeCommand.
 */
#include "hxdeletenodecommand.h"

#include "hxinsertnodecommand.h"
#include "hxwhiteboardnode_p.h"

HxDeleteNodeCommand::HxDeleteNodeCommand(HxWhiteboardNode *node)
    : m_node(node)
{
}

HxDeleteNodeCommand::~HxDeleteNodeCommand()
{
    HxInsertNodeCommand::deleteIfUnlinked(m_node);
}

void HxDeleteNodeCommand::undo()
{
    HxInsertNodeCommand::link(m_previous, m_node, m_next);
    m_node->invalidateBuffer();
    m_node->setVisible(true);
}

void HxDeleteNodeCommand::redo()
{
    const HxWhiteboardNodePrivate *d = HxWhiteboardNodePrivate::get(m_node);
    // Saved before unlink(), which clears both pointers that undo() needs.
    m_previous = d->previous;
    m_next = d->next;
    HxInsertNodeCommand::unlink(m_node);
    m_node->setVisible(false);
    m_node->releaseBuffer();
}
