/*
 * Keeps nodes in a doubly linked chain. link() and unlink() edit the pointers, while redo() and
 * undo() add the changes of visibility and buffer; a set previous pointer is what counts as
 * linked.
 */
#include "hxinsertnodecommand.h"

#include "hxwhiteboardnode_p.h"

HxInsertNodeCommand::HxInsertNodeCommand(HxWhiteboardNode *previous, HxWhiteboardNode *node,
                                         HxWhiteboardNode *next)
    : m_previous(previous)
    , m_node(node)
    , m_next(next)
{
}

HxInsertNodeCommand::~HxInsertNodeCommand()
{
    deleteIfUnlinked(m_node);
}

void HxInsertNodeCommand::undo()
{
    unlink(m_node);
    m_node->setVisible(false);
    m_node->releaseBuffer();
}

void HxInsertNodeCommand::redo()
{
    link(m_previous, m_node, m_next);
    m_node->invalidateBuffer();
    m_node->setVisible(true);
}

void HxInsertNodeCommand::link(HxWhiteboardNode *previous, HxWhiteboardNode *node, HxWhiteboardNode *next)
{
    // Writes into both neighbours, so neither may be null here, whereas unlink() copes with a
    // missing one.
    HxWhiteboardNodePrivate::get(previous)->next = node;
    HxWhiteboardNodePrivate *d = HxWhiteboardNodePrivate::get(node);
    d->previous = previous;
    d->next = next;
    HxWhiteboardNodePrivate::get(next)->previous = node;
}

void HxInsertNodeCommand::unlink(HxWhiteboardNode *node)
{
    HxWhiteboardNodePrivate *d = HxWhiteboardNodePrivate::get(node);
    if (d->previous)
        HxWhiteboardNodePrivate::get(d->previous)->next = d->next;
    if (d->next)
        HxWhiteboardNodePrivate::get(d->next)->previous = d->previous;
    // Clearing this is what makes isLinked() false, and so lets deleteIfUnlinked() delete the
    // node.
    d->previous = nullptr;
    d->next = nullptr;
}

bool HxInsertNodeCommand::isLinked(const HxWhiteboardNode *node)
{
    return HxWhiteboardNodePrivate::get(node)->previous != nullptr;
}

void HxInsertNodeCommand::deleteIfUnlinked(HxWhiteboardNode *node)
{
    // A node still in the chain is left alone.
    if (node && !isLinked(node))
        node->deleteLater();
}
