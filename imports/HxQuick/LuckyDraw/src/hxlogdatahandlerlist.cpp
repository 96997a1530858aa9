/*
 * Builds one filled HxLogDataHandler per round and appends them together to a list model.
 * Replacing the history takes a clear() before the fill().
 */
#include "hxlogdatahandlerlist.h"

HxLogDataHandlerList::HxLogDataHandlerList(QObject *parent)
    : QObject(parent)
    , m_list(new HxListModel<HxLogDataHandler>(this))
{
}

QAbstractListModel *HxLogDataHandlerList::logDataHandlers() const
{
    return m_list;
}

void HxLogDataHandlerList::fill(const QList<QVariantList> &rounds)
{
    QList<HxLogDataHandler *> handlers;
    for (const QVariantList &winners : rounds) {
        auto *handler = new HxLogDataHandler(this);
        handler->fill(winners);
        handlers << handler;
    }
    m_list->append(handlers);
}

void HxLogDataHandlerList::clear()
{
    // The rounds' own lists are emptied first, while the model still holds the handlers they are
    // reached through.
    for (int row = 0; row < m_list->size(); ++row)
        m_list->at(row)->clear();
    m_list->clear();
}
