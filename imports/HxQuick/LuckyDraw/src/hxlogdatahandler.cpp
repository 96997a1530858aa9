/*
 * Builds one item per winner map and appends them all to a list model in the order given. As
 * fill() adds to what is there, a caller that wants to replace the winners calls clear() first.
 */
#include "hxlogdatahandler.h"

#include <QVariantMap>

HxLogDataHandler::HxLogDataHandler(QObject *parent)
    : QObject(parent)
    , m_list(new HxListModel<HxLogData>(this))
{
}

QAbstractListModel *HxLogDataHandler::logDatas() const
{
    return m_list;
}

void HxLogDataHandler::fill(const QVariantList &winners)
{
    QList<HxLogData *> items;
    for (const QVariant &winner : winners) {
        const QVariantMap map = winner.toMap();
        auto *item = new HxLogData(this);
        item->setUserID(map.value(QStringLiteral("userID")).toString());
        item->setUserName(map.value(QStringLiteral("userName")).toString());
        items << item;
    }
    m_list->append(items);
}

void HxLogDataHandler::clear()
{
    m_list->clear();
}
