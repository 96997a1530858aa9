/*
 * Runs the player's playlist: loads videos from the database, tracks the current one, and saves
 * and reports how far it was watched. Switching videos and closing the player both go through
 * savePosition() and then uploadPlayRecord(). The switching flag tells the upload handlers which
 * of the two is under way, since a close alone waits for an answer. That answer passes through
 * finishClose(), fed by the reply, by a failure or by the close timer, whichever comes first.
 */
#include "hxplayervideolist.h"
#include "hxplayervideolist_p.h"

#include "hxdbmanager.h"
#include "hxlearnrecord_p.h"
#include "hxlistmodel.h"
#include "hxplayerconfig.h"
#include "hxplayerreply_p.h"
#include "hxplayervideoitem.h"
#include "hxwebapi.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcPlayerVideoList, "Hx.PlayerVideoList")

namespace {
// The default wait before a close is answered without the server; setCloseTimeout() replaces it.
constexpr int CloseTimeoutMs = 10000;
}

HxPlayerVideoListPrivate::HxPlayerVideoListPrivate(HxPlayerVideoList *q)
    : q_ptr(q)
{
    qCInfo(lcPlayerVideoList) << Q_FUNC_INFO;
    closeTimer.setSingleShot(true);
    closeTimer.setInterval(CloseTimeoutMs);
    connect(&closeTimer, &QTimer::timeout, this, [this] { finishClose(false); });
}

void HxPlayerVideoListPrivate::setCurrentItem(HxPlayerVideoItem *item)
{
    if (currentItem == item)
        return;
    currentItem = item;
    Q_EMIT q_ptr->currentItemChanged();
}

// Needs a current item; both callers test for one first. The position is written over the one in
// the row read back, so the record carries the value the player holds now.
QJsonObject HxPlayerVideoListPrivate::savePosition()
{
    HxDBManager *store = HxDBManager::instance();
    store->updatePlayPosition(currentItem->lessonId(), currentItem->postion(),
                              QDateTime::currentMSecsSinceEpoch());
    QJsonObject row = store->getLesson(currentItem->lessonId());
    row.insert(QStringLiteral("current_position"), currentItem->postion());
    return row;
}

void HxPlayerVideoListPrivate::uploadPlayRecord(const QJsonObject &row)
{
    // One upload runs at a time. A switch simply drops its record here, while a close is answered
    // with false at once, because the reply in flight belongs to an earlier record.
    if (pendingReply) {
        if (!switching)
            finishClose(false);
        return;
    }
    // Takes apart the joined type that HxLessonNode::saveToStore() writes: "3_2" gives lesson type
    // 3 and course type 2, while a bare "3" falls back to course type 1.
    const QStringList kinds = HxPlayerReply::text(row, "lesson_type").split(QLatin1Char('_'));
    const bool paired = kinds.size() >= 2;
    const QJsonObject record {
        {QStringLiteral("action"), QStringLiteral("1")},
        {QStringLiteral("action_time"), HxLearnRecord::now()},
        {QStringLiteral("lesson_type"), kinds.value(0)},
        {QStringLiteral("course_type"), paired ? kinds.at(1) : QStringLiteral("1")},
        {QStringLiteral("cid"), HxLearnRecord::cid(HxPlayerReply::text(row, "parent_id"))},
        {QStringLiteral("lesson_id"), HxPlayerReply::text(row, "lesson_id")},
        {QStringLiteral("current_position"), row.value(QLatin1String("current_position")).toInt()},
        {QStringLiteral("length"), QString::number(row.value(QLatin1String("video_length")).toInt())},
        {QStringLiteral("playback"), QStringLiteral("0")},
        {QStringLiteral("is_online"), QStringLiteral("0")}};
    pendingReply = HxLearnRecord::send(record, this);
    // Without a reply no handler will ever run, so a waiting close has to be answered here.
    if (!pendingReply && !switching)
        finishClose(false);
}

void HxPlayerVideoListPrivate::finishClose(bool success)
{
    // The closing flag lets the first answer through and drops later ones, so the timer and the
    // reply handlers may all call this without a second signal.
    if (!closing)
        return;
    closing = false;
    closeTimer.stop();
    Q_EMIT q_ptr->uploadRecordFinished(success);
}

void HxPlayerVideoListPrivate::onUploadRecordFinished()
{
    // Works through sender(), so it does nothing unless a reply's signal invoked it. Deletion is
    // deferred because the reply is still emitting; pendingReply turns null once it is gone.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isObject())
        qCInfo(lcPlayerVideoList) << "____the upload video player result is: " << document.object();
    // Any JSON object counts as success for a close; its contents are only logged.
    if (!switching)
        finishClose(document.isObject());
}

void HxPlayerVideoListPrivate::onUploadRecordError()
{
    qCInfo(lcPlayerVideoList) << "____the upload video player record error";
    if (!switching)
        finishClose(false);
}

HxPlayerVideoList::HxPlayerVideoList(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxPlayerVideoListPrivate(this))
{
    qCInfo(lcPlayerVideoList) << Q_FUNC_INFO;
    d_ptr->playlistModel = new HxListModel<HxPlayerVideoItem>(this);
}

HxPlayerVideoList::~HxPlayerVideoList()
{
    Q_D(HxPlayerVideoList);
    // Nobody is left to hear the answer; a reply the server never answers
    // would otherwise hold its connection until the program ends.
    if (d->pendingReply) {
        // abort() emits finished() at once, so the slots are disconnected first; otherwise they
        // would run during destruction.
        d->pendingReply->disconnect(d);
        d->pendingReply->abort();
        d->pendingReply->deleteLater();
    }
    // The items were created without a parent, so this loop frees them. The model is a child of
    // the list and still exists at this point.
    for (int row = 0; row < d->playlistModel->size(); ++row)
        delete d->playlistModel->at(row);
}

int HxPlayerVideoList::count() const
{
    return d_func()->count;
}

void HxPlayerVideoList::setCount(int count)
{
    // Signals even for an unchanged number, unlike setCurrentItem(), which compares first.
    Q_D(HxPlayerVideoList);
    d->count = count;
    Q_EMIT countChanged();
}

int HxPlayerVideoList::currentIndex() const
{
    return d_func()->currentIndex;
}

void HxPlayerVideoList::setCurrentIndex(int index)
{
    Q_D(HxPlayerVideoList);
    d->currentIndex = index;
    Q_EMIT currentIndexChanged();
}

QAbstractListModel *HxPlayerVideoList::playlistModel() const
{
    return d_func()->playlistModel;
}

HxPlayerVideoItem *HxPlayerVideoList::currentItem() const
{
    return d_func()->currentItem;
}

void HxPlayerVideoList::setCloseTimeout(int msec)
{
    d_func()->closeTimer.setInterval(msec);
}

void HxPlayerVideoList::getListModelData(const QStringList &ids)
{
    Q_D(HxPlayerVideoList);
    // An empty request leaves the loaded list and the current item as they are.
    if (ids.isEmpty())
        return;
    QList<HxPlayerVideoItem *> items;
    for (const QVariant &value : HxDBManager::instance()->getPlayItem(ids)) {
        const QVariantMap row = value.toMap();
        auto *item = new HxPlayerVideoItem;
        item->setName(row.value(QStringLiteral("lesson_name")).toString());
        item->setUrl(row.value(QStringLiteral("url")).toString());
        item->setLessonId(row.value(QStringLiteral("lesson_id")).toString());
        item->setPostion(row.value(QStringLiteral("postion")).toInt());
        item->setDuration(row.value(QStringLiteral("duration")).toInt());
        items << item;
    }
    d->playlistModel->append(items);
    setCount(items.size());
    setCurrentIndex(0);
    if (!items.isEmpty())
        d->setCurrentItem(items.first());
    Q_EMIT playlistModelChanged();
}

void HxPlayerVideoList::setCurrentPlayItem(int index)
{
    Q_D(HxPlayerVideoList);
    // With three videos the accepted indexes are 0 to 2. Choosing the current one again returns
    // before anything is saved or uploaded.
    if (index < 0 || index > d->count - 1 || index == d->currentIndex)
        return;
    // The old video must be saved before the index and item move on, because savePosition() reads
    // currentItem.
    if (d->currentItem) {
        const QJsonObject row = d->savePosition();
        d->switching = true;
        d->uploadPlayRecord(row);
    }
    setCurrentIndex(index);
    d->setCurrentItem(d->playlistModel->at(index));
}

void HxPlayerVideoList::closePlayer()
{
    Q_D(HxPlayerVideoList);
    // Must be set before any path below can reach finishClose(), which ignores calls while no
    // close is waiting.
    d->closing = true;
    d->closeTimer.start();
    if (!d->currentItem) {
        d->finishClose(false);
        return;
    }
    const QJsonObject row = d->savePosition();
    // Cleared before the upload, which reads it to decide whether a failure must answer the close.
    d->switching = false;
    d->uploadPlayRecord(row);
}

void HxPlayerVideoList::updatePostion(double postion)
{
    Q_D(HxPlayerVideoList);
    // Fractions are cut off, so 12.9 becomes 12. The value stays in memory until savePosition()
    // writes it to the database.
    if (HxPlayerVideoItem *item = d->playlistModel->at(d->currentIndex))
        item->setPostion(int(std::trunc(postion)));
}
