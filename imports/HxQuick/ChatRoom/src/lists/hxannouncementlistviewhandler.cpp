/*
 * Turns variant maps into row objects and keeps them in one list model. The append and insert
 * paths all go through build(), which makes each row with the handler as parent and fills it
 * before the model gets the pointer, so a view does not meet a half-filled row.
 */
#include "hxannouncementlistviewhandler.h"

#include "hxannouncementlistviewdata.h"
#include "hxlistmodel.h"

class HxAnnouncementListViewHandlerPrivate
{
public:
    HxAnnouncementListViewData *build(QObject *parent, const QVariantMap &map) const
    {
        auto *item = new HxAnnouncementListViewData(parent);
        item->setUserName(map.value(QStringLiteral("userName")).toString());
        item->setUserID(map.value(QStringLiteral("userID")).toString());
        item->setMessageID(map.value(QStringLiteral("messageID")).toLongLong());
        item->setTime(map.value(QStringLiteral("time")).toString());
        // Last on purpose: setMessageBody() hands the userID set above to the picture loader. A
        // missing key reads as an empty string, or 0 for messageID.
        item->setMessageBody(map.value(QStringLiteral("messageBody")).toString());
        return item;
    }

    HxListModel<HxAnnouncementListViewData> *model = nullptr;
};

HxAnnouncementListViewHandler::HxAnnouncementListViewHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxAnnouncementListViewHandlerPrivate)
{
    d_ptr->model = new HxListModel<HxAnnouncementListViewData>(this);
}

HxAnnouncementListViewHandler::~HxAnnouncementListViewHandler() = default;

QAbstractListModel *HxAnnouncementListViewHandler::announcementDatas() const
{
    return d_func()->model;
}

void HxAnnouncementListViewHandler::slotAppendData(const QVariantList &data)
{
    Q_D(HxAnnouncementListViewHandler);
    QList<HxAnnouncementListViewData *> items;
    // The whole batch is built first and then appended in one call, in the order given.
    for (const QVariant &element : data)
        items << d->build(this, element.toMap());
    d->model->append(items);
}

void HxAnnouncementListViewHandler::slotAppendData(const QVariantMap &data)
{
    Q_D(HxAnnouncementListViewHandler);
    d->model->append(d->build(this, data));
    Q_EMIT signalDataAdded(data.value(QStringLiteral("userID")).toString());
}

void HxAnnouncementListViewHandler::slotInsertData(const QVariantMap &data)
{
    Q_D(HxAnnouncementListViewHandler);
    d->model->insert(0, d->build(this, data));
}

void HxAnnouncementListViewHandler::slotRemoveDataAtIndex(int index)
{
    d_func()->model->remove(index);
}

void HxAnnouncementListViewHandler::slotRemoveDataAtMessageID(qlonglong messageID)
{
    Q_D(HxAnnouncementListViewHandler);
    // The row advances only when nothing was removed, because a removal moves the next row into
    // its place: with ids 7, 7, 9 and messageID 7, row 0 is removed twice, then 9 is kept.
    for (int row = 0; row < d->model->size();) {
        if (d->model->at(row)->messageID() == messageID)
            d->model->remove(row);
        else
            ++row;
    }
}

void HxAnnouncementListViewHandler::slotClear()
{
    d_func()->model->clear();
}
