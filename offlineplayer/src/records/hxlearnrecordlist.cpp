/*
 * Turns the store's history rows into items for the views, one for each lesson and newest first. A
 * reload builds and sorts the whole new list before the model is reset, so views don't see a
 * half-made one. Items that leave the model are deleted through the event loop, not at once.
 */
#include "hxlearnrecordlist.h"

#include "hxdbmanager.h"
#include "hxlearnrecorditem.h"
#include "hxlistmodel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

class HxLearnRecordListPrivate
{
public:
    explicit HxLearnRecordListPrivate(HxLearnRecordList *q)
        : q_ptr(q)
    {
    }

    HxLearnRecordItem *itemFromRow(HxDBManager *store, const QVariantMap &row);
    // Takes the last item of that lesson out of the model; it goes once the
    // views have let go of it.
    void takeLast(const QString &lessonId);

    HxLearnRecordList *const q_ptr;
    HxListModel<HxLearnRecordItem> *model = nullptr;
};

HxLearnRecordItem *HxLearnRecordListPrivate::itemFromRow(HxDBManager *store, const QVariantMap &row)
{
    auto *item = new HxLearnRecordItem(q_ptr);
    item->setName(row.value(QStringLiteral("lesson_name")).toString());
    item->setUrl(row.value(QStringLiteral("url")).toString());
    item->setLessonId(row.value(QStringLiteral("lesson_id")).toString());
    QString parentId = row.value(QStringLiteral("parent_id")).toString();
    const QStringList parts = parentId.split(QLatin1Char('_'));
    // Only the first two parts are kept: "a_b_c" becomes "a_b", while "a_b" stays whole. The
    // shortened id finds the title, and both the catalog path and the course path are looked up
    // from that title.
    if (parts.size() > 2)
        parentId = parts.mid(0, 2).join(QLatin1Char('_'));
    item->setParentId(parentId);
    const QString title = store->getLessonTitleParentId(parentId);
    item->setCatalogPath(store->getCatalogPath(title));
    item->setCoursePath(store->getCoursePath(store->getCatalogParentId(title)));
    item->setPostion(row.value(QStringLiteral("postion")).toInt());
    item->setDuration(row.value(QStringLiteral("duration")).toInt());
    item->setLastTime(row.value(QStringLiteral("last_time")).toLongLong());
    return item;
}

void HxLearnRecordListPrivate::takeLast(const QString &lessonId)
{
    // Searches from the end and removes one item at most; with no match the model is left alone.
    for (int row = model->size() - 1; row >= 0; --row) {
        if (model->at(row)->lessonId() == lessonId) {
            model->take(row)->deleteLater();
            return;
        }
    }
}

HxLearnRecordList::HxLearnRecordList(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxLearnRecordListPrivate(this))
{
    d_ptr->model = new HxListModel<HxLearnRecordItem>(this);
}

HxLearnRecordList::~HxLearnRecordList() = default;

QAbstractListModel *HxLearnRecordList::recordModel() const
{
    return d_func()->model;
}

void HxLearnRecordList::getListModelData()
{
    Q_D(HxLearnRecordList);
    HxDBManager *store = HxDBManager::instance();
    // A reload shows what the store holds now, each lesson once: rows kept
    // from an earlier load would outlive lessons that left the history.
    QList<HxLearnRecordItem *> items;
    // Maps a lesson id to its index in items. A newer duplicate replaces the old item in the same
    // slot, so the indexes hold during the loop; sorting has to wait until it is over.
    QHash<QString, int> rowOfLesson;
    for (const QVariant &row : store->getHistoryList()) {
        HxLearnRecordItem *item = d->itemFromRow(store, row.toMap());
        // Of several rows for one lesson the latest time wins, and on a tie the one met first
        // stays: times 5, 9, 9 keep the second row.
        const auto seen = rowOfLesson.constFind(item->lessonId());
        if (seen == rowOfLesson.cend()) {
            rowOfLesson.insert(item->lessonId(), items.size());
            items << item;
        } else if (items.at(*seen)->lastTime() < item->lastTime()) {
            // Neither this item nor the losing one below has been in the model, so no view can
            // hold it and it is deleted directly.
            delete items.at(*seen);
            items[*seen] = item;
        } else {
            delete item;
        }
    }
    // The sort is stable, so lessons with equal times stay in the order in which the store first
    // listed them.
    std::stable_sort(items.begin(), items.end(), [](const HxLearnRecordItem *a, const HxLearnRecordItem *b) {
        return a->lastTime() > b->lastTime();
    });
    // The old items are gathered before the reset, since afterwards the model lists the new ones.
    QList<HxLearnRecordItem *> previous;
    for (int row = 0; row < d->model->size(); ++row)
        previous << d->model->at(row);
    d->model->reset(items);
    // Views may still hold the old items until their delegates go.
    for (HxLearnRecordItem *item : qAsConst(previous))
        item->deleteLater();
    Q_EMIT recordModelChanged();
}

// Gives back the id itself as a list of one while its saved file exists on disk, and an empty list
// otherwise.
QStringList HxLearnRecordList::getKeys(const QString &id)
{
    if (id.isEmpty())
        return QStringList();
    const QString path = HxDBManager::instance()->getSavePath(id);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QStringList();
    return {id};
}

void HxLearnRecordList::removeInvalidItem(const QString &id)
{
    Q_D(HxLearnRecordList);
    if (id.isEmpty())
        return;
    d->takeLast(id);
    // The store gets position 0 and the present time in milliseconds even when no item in the
    // model matched.
    HxDBManager::instance()->updatePlayPosition(id, 0, QDateTime::currentMSecsSinceEpoch());
}
