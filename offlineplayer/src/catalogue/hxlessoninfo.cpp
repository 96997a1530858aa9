/*
 * Loads the lesson titles of one course and offers them as a sorted title model and as rows, with
 * the lessons inside each title. downloadLessonTitles() asks the server, or reads the store when
 * no request can be started. An answer goes through handleReplyBody(), which updates the titles in
 * itemsById, saves them and passes them to setTitles(), where the store path ends too. The
 * playlist and download lists are worked out from the title model at each call, and isLoading()
 * joins the wait for the server with the filling of the rows.
 */
#include "hxlessoninfo.h"

#include "hxdbmanager.h"
#include "hxlessoninfoitem.h"
#include "hxlessonrows.h"
#include "hxlessonnode.h"
#include "hxlistmodel.h"
#include "hxplayerconfig.h"
#include "hxplayerreply_p.h"
#include "hxplayerreplyjson_p.h"
#include "hxwebapi.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

// Title ids are numbers sent as text: "9" comes before "10". Ids that are
// not numbers keep the text order, after the numbers.
bool byId(const HxlessonInfoItem *a, const HxlessonInfoItem *b)
{
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong x = a->id().toLongLong(&aNumber);
    const qlonglong y = b->id().toLongLong(&bNumber);
    // Equal numbers fall through to the text order, so "07" and "7" still compare as different and
    // come out in a fixed order.
    if (aNumber && bNumber && x != y)
        return x < y;
    if (aNumber != bNumber)
        return aNumber;
    return a->id() < b->id();
}

} // namespace

class HxLessonInfoPrivate
{
public:
    explicit HxLessonInfoPrivate(HxLessonInfo *q)
        : q_ptr(q)
    {
    }

    // The title model exists only while there are titles. lessonTitlesModelChanged() therefore
    // tells of the model being made or removed, not of new contents, and the loops over the model
    // have to test it for null.
    void setTitles(QList<HxlessonInfoItem *> titles);
    void loadFromStore();
    // A video in state 3 whose file is there; a missing file resets the
    // lesson to 0 in the store and on the node.
    static bool isPlayable(HxLessonNode *lesson);
    void setWaiting(bool value);
    void updateLoading();

    HxLessonInfo *const q_ptr;
    QString currentId;
    HxListModel<HxlessonInfoItem> *lessonTitlesModel = nullptr;
    // Titles by their id. A title found here is updated instead of made again, so pointers held by
    // the models stay good across a refresh.
    QHash<QString, HxlessonInfoItem *> itemsById;
    QPointer<QNetworkReply> pendingReply;
    HxLessonRows *rows = nullptr;
    bool waiting = false;
    bool loading = false;
};

void HxLessonInfoPrivate::setWaiting(bool value)
{
    waiting = value;
    updateLoading();
}

void HxLessonInfoPrivate::updateLoading()
{
    // Loading is true while either cause holds, and the signal goes out only when the joined value
    // changes. If the rows are still filling when the reply ends, nothing is signalled until
    // fillingChanged.
    const bool value = waiting || rows->isFilling();
    if (loading == value)
        return;
    loading = value;
    Q_EMIT q_ptr->loadingChanged();
}

void HxLessonInfoPrivate::setTitles(QList<HxlessonInfoItem *> titles)
{
    std::stable_sort(titles.begin(), titles.end(), byId);
    rows->setTitles(titles);
    if (titles.isEmpty()) {
        delete lessonTitlesModel;
        lessonTitlesModel = nullptr;
        Q_EMIT q_ptr->lessonTitlesModelChanged();
        return;
    }
    if (!lessonTitlesModel) {
        lessonTitlesModel = new HxListModel<HxlessonInfoItem>(q_ptr);
        Q_EMIT q_ptr->lessonTitlesModelChanged();
    }
    lessonTitlesModel->reset(titles);
}

void HxLessonInfoPrivate::loadFromStore()
{
    // An empty result leaves the titles shown before. A title already known is put in the list as
    // it is, without reading its fields or lessons again.
    const QVariantList rows = HxDBManager::instance()->getLessonTitleList(currentId);
    if (rows.isEmpty())
        return;
    QList<HxlessonInfoItem *> titles;
    for (const QVariant &value : rows) {
        const QVariantMap row = value.toMap();
        const QString id = row.value(QStringLiteral("catalog_id")).toString();
        HxlessonInfoItem *title = itemsById.value(id);
        if (!title) {
            title = new HxlessonInfoItem(id, q_ptr);
            title->setId(id);
            title->setName(row.value(QStringLiteral("catalog_name")).toString());
            title->setParentId(row.value(QStringLiteral("parent_id")).toString());
            title->loadLessonsFromStore();
            itemsById.insert(id, title);
        }
        titles << title;
    }
    setTitles(titles);
}

// This check can write: a lesson marked Complete whose file is gone goes back to Ready, in the
// store and on the node, and getListToBeDownloaded() then offers it again.
bool HxLessonInfoPrivate::isPlayable(HxLessonNode *lesson)
{
    if (lesson->downloadState() != HxLessonNode::Complete || lesson->type() != QLatin1String("0"))
        return false;
    HxDBManager *store = HxDBManager::instance();
    if (QFileInfo(store->getSavePath(lesson->lessonId())).isFile())
        return true;
    store->setDownloadState(lesson->lessonId(), HxLessonNode::Ready);
    lesson->setDownloadState(HxLessonNode::Ready);
    return false;
}

HxLessonInfo::HxLessonInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxLessonInfoPrivate(this))
{
    Q_D(HxLessonInfo);
    d->rows = new HxLessonRows(this);
    // The rows object has to exist before the first updateLoading(), which asks it whether it is
    // filling.
    connect(d->rows, &HxLessonRows::fillingChanged, this, [d] { d->updateLoading(); });
}

HxLessonInfo::~HxLessonInfo() = default;

QAbstractListModel *HxLessonInfo::lessonTitlesModel() const
{
    return d_func()->lessonTitlesModel;
}

QAbstractListModel *HxLessonInfo::lessonRowsModel() const
{
    return d_func()->rows;
}

bool HxLessonInfo::isLoading() const
{
    return d_func()->loading;
}

void HxLessonInfo::downloadLessonTitles(const QString &id)
{
    Q_D(HxLessonInfo);
    d->currentId = id;
    if (d->pendingReply)
        return;
    const QJsonObject body {{QStringLiteral("cid"), id},
                            {QStringLiteral("course_type"), QStringLiteral("1")},
                            {QStringLiteral("is_buy"), QStringLiteral("1")}};
    HxWebApi *api = HxWebApi::instance();
    QNetworkRequest request(HxPlayerConfig::webApiUrl(QStringLiteral("newapi/lesson/mixedlesson")));
    d->pendingReply = api ? api->post(request, body, this, SLOT(onDownloadTitlesInfoFinished()),
                                      SLOT(onDownloadTitlesInfoError()))
                          : nullptr;
    // Without a web API, or when the post gives no reply, the stored titles are shown straight
    // away and the waiting flag is never raised.
    if (!d->pendingReply) {
        d->loadFromStore();
        return;
    }
    // However the request ends (answer, error, or a reply torn down), the
    // page stops showing that it waits.
    connect(d->pendingReply, &QObject::destroyed, this, [d] { d->setWaiting(false); });
    d->setWaiting(true);
}

void HxLessonInfo::onDownloadTitlesInfoFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // deleteLater() acts only once control is back in the event loop, so the reply can still be
    // read on the next line.
    reply->deleteLater();
    handleReplyBody(reply->readAll());
    // Lowered after the titles are handed over: if the rows have begun to fill by then, loading
    // stays true without a gap.
    d_func()->setWaiting(false);
}

void HxLessonInfo::handleReplyBody(const QByteArray &body)
{
    Q_D(HxLessonInfo);
    using namespace HxPlayerReply;
    JsonDocument document;
    // A body that doesn't parse, isn't an object or has a code other than 0 changes nothing,
    // neither the titles nor the store.
    if (!document.parse(body) || !document.root().IsObject() || toInt(member(&document.root(), "code")) != 0)
        return;
    const JsonValue *list = member(member(&document.root(), "data"), "lesson_list");
    // The order of these locals matters. The snapshot has to be there before the lessons are
    // updated, and since locals end in reverse order, the batch goes before the document whose
    // JSON its rows point into.
    HxLessonNode::StoredStates states;
    HxDBManager::Transaction transaction(HxDBManager::instance());
    HxLessonNode::RowBatch rows;
    for (const JsonValue &element : elements(list)) {
        const QString id = text(&element, "course_id");
        HxlessonInfoItem *title = d->itemsById.value(id);
        if (!title) {
            title = new HxlessonInfoItem(d->currentId, this);
            d->itemsById.insert(id, title);
        }
        title->updateFromReply(element);
        title->saveToStore(element);
    }
    // The lesson rows wait in the batch until now, so they have to be flushed before the commit to
    // be part of this transaction.
    rows.flush();
    transaction.commit();
    // values() of a hash comes in no fixed order; setTitles() sorts it.
    d->setTitles(d->itemsById.values());
}

void HxLessonInfo::onDownloadTitlesInfoError() { }

// Ids follow the title order and then the lesson order within a title. Calling this may reset
// lessons whose file is missing, through isPlayable().
QStringList HxLessonInfo::getVideoPlaylist()
{
    Q_D(HxLessonInfo);
    QStringList ids;
    for (int row = 0; d->lessonTitlesModel && row < d->lessonTitlesModel->size(); ++row) {
        for (HxLessonNode *lesson : d->lessonTitlesModel->at(row)->lessons()) {
            if (d->isPlayable(lesson))
                ids << lesson->lessonId();
        }
    }
    return ids;
}

QStringList HxLessonInfo::getVideoPlaylistViaId(const QString &id)
{
    Q_D(HxLessonInfo);
    QStringList ids;
    for (int row = 0; d->lessonTitlesModel && row < d->lessonTitlesModel->size(); ++row) {
        for (HxLessonNode *lesson : d->lessonTitlesModel->at(row)->lessons()) {
            if (lesson->lessonId() == id && d->isPlayable(lesson)) {
                ids << lesson->lessonId();
                // Ends the search in this title only, so a lesson that stands under two titles is
                // listed once for each. The list is empty when the lesson isn't playable.
                break;
            }
        }
    }
    return ids;
}

QVariantList HxLessonInfo::getListToBeDownloaded()
{
    Q_D(HxLessonInfo);
    QVariantList list;
    for (int row = 0; d->lessonTitlesModel && row < d->lessonTitlesModel->size(); ++row) {
        for (HxLessonNode *lesson : d->lessonTitlesModel->at(row)->lessons()) {
            // Type "0" is the same kind that isPlayable() accepts. Lessons in a state other than
            // Ready are left out.
            if (lesson->downloadState() != HxLessonNode::Ready || lesson->type() != QLatin1String("0"))
                continue;
            list << QVariantMap {{QStringLiteral("lesson_id"), lesson->lessonId()},
                                 {QStringLiteral("lesson_name"), lesson->name()},
                                 {QStringLiteral("lesson_type"), lesson->type()},
                                 {QStringLiteral("course_type"), lesson->courseType()},
                                 {QStringLiteral("download_url"), lesson->downloadUrl()},
                                 {QStringLiteral("parent_id"), lesson->parentId()},
                                 {QStringLiteral("duration"), lesson->duration()},
                                 {QStringLiteral("sequence"), lesson->sequence()},
                                 {QStringLiteral("is_download"), int(lesson->downloadState())},
                                 {QStringLiteral("progress"), lesson->progress()}};
        }
    }
    return list;
}
