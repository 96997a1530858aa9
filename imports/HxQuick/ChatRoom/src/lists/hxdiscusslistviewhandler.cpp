/*
 * Feeds a discussion board's list from three sources: live messages, the local database and the
 * server's chat history. Live rows are appended and queued, and flush() writes the queue to the
 * database in batches. slotLoadMoreData() adds older rows at the top, first from the database and
 * then, once that returns less than a full page, from the server through onHistoryReply() and
 * parseHistory(). cachedRowsShown ties the list to the database and must change with the rows at
 * the bottom. The pending queue is shared, so a handler's calls have to keep to one board flag.
 */
#include "hxdiscusslistviewhandler.h"

#include "hxchatkernel.h"
#include "hxdbmanager.h"
#include "hxdiscusslistviewdata.h"
#include "hxlistmodel.h"
#include "hxmessagecontent.h"
#include "hxsendboardmessage.h"
#include "hxwebreply.h"
#include "hxwebservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDiscussList, "Hx.ChatRoom.DiscussList")

namespace {
const int kShownRows = 100;
const int kBatchSize = 50;
} // namespace

class HxDiscussListViewHandlerPrivate
{
public:
    explicit HxDiscussListViewHandlerPrivate(HxDiscussListViewHandler *q)
        : model(new HxListModel<HxDiscussListViewData>(q))
    {
    }

    HxDiscussListViewData *build(HxDiscussListViewHandler *q, const QVariantMap &map) const;
    void flush(bool isFromDiscussBoard);
    void restartHistory();
    int &lastID(bool board) { return board ? studentLastID : teacherLastID; }
    int &firstID(bool board) { return board ? studentFirstID : teacherFirstID; }
    QVariantList parseHistory(const QJsonArray &data, bool board, bool isFirstPage);

    HxListModel<HxDiscussListViewData> *model;
    int pageSize = 20;
    // A counter for QML; no query uses it, as the database offset comes from cachedRowsShown.
    int page = 0;
    QString sort = QStringLiteral("desc");
    int studentLastID = 0;
    int teacherLastID = 0;
    int studentFirstID = 0;
    int teacherFirstID = 0;
    QVariantList pendingDatas;
    // Cleared when the first history page comes back without usable entries, and not set again, so
    // later loads stop at the database.
    bool hasMoreHistory = true;
    bool isTrimmed = false;
    // How many of the newest cached (or pending) rows stand at the bottom of
    // the list: the next cache page starts after them, so no row is shown twice.
    qint64 cachedRowsShown = 0;
};

HxDiscussListViewData *HxDiscussListViewHandlerPrivate::build(HxDiscussListViewHandler *q,
                                                              const QVariantMap &map) const
{
    auto *entry = new HxDiscussListViewData(q);
    entry->setUserName(map.value(QStringLiteral("userName")).toString());
    entry->setUserID(map.value(QStringLiteral("userID")).toString());
    entry->setMessageID(map.value(QStringLiteral("messageID")).toLongLong());
    entry->setUserType(map.value(QStringLiteral("userType")).toString());
    entry->setTime(map.value(QStringLiteral("time")).toString());
    entry->setIsSpecialMessage(map.value(QStringLiteral("isSpecialMessage")).toInt());
    // After setUserID(), because the body's picture loader is given the row's userID at this call.
    entry->setMessageBody(map.value(QStringLiteral("messageBody")).toString());
    entry->setHeadImage(QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/icons/headimage/")
                        + map.value(QStringLiteral("userType")).toString() + QStringLiteral(".png"));
    return entry;
}

void HxDiscussListViewHandlerPrivate::flush(bool isFromDiscussBoard)
{
    if (pendingDatas.isEmpty())
        return;
    // The flag picks one table for the whole queue, whatever flag the rows were appended with. The
    // queue is cleared after the insert so no row is written twice.
    if (isFromDiscussBoard)
        HxDBManager::instance()->insertDiscussDatas(pendingDatas);
    else
        HxDBManager::instance()->insertAdministrationDatas(pendingDatas);
    pendingDatas.clear();
}

void HxDiscussListViewHandlerPrivate::restartHistory()
{
    // Goes back to the start of the history instead of on from the last id read: a first id of 500
    // makes the next last_id 501.
    studentLastID = studentFirstID + 1;
    teacherLastID = teacherFirstID + 1;
}

HxDiscussListViewHandler::HxDiscussListViewHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDiscussListViewHandlerPrivate(this))
{
}

HxDiscussListViewHandler::~HxDiscussListViewHandler() = default;

QAbstractListModel *HxDiscussListViewHandler::discussDatas() const
{
    return d_func()->model;
}

int HxDiscussListViewHandler::pageSize() const
{
    return d_func()->pageSize;
}

void HxDiscussListViewHandler::setPageSize(int pageSize)
{
    Q_D(HxDiscussListViewHandler);
    // At least 1 is a must, since slotLoad100MessasgeData() and slotResetData() divide by the page
    // size.
    if (pageSize < 1) {
        qCDebug(lcDiscussList) << "page size ignored, it must be at least 1:" << pageSize;
        return;
    }
    if (d->pageSize == pageSize)
        return;
    d->pageSize = pageSize;
    Q_EMIT pageSizeChanged();
}

int HxDiscussListViewHandler::page() const
{
    return d_func()->page;
}

void HxDiscussListViewHandler::setPage(int page)
{
    Q_D(HxDiscussListViewHandler);
    if (d->page == page)
        return;
    d->page = page;
    Q_EMIT pageChanged();
}

QString HxDiscussListViewHandler::sort() const
{
    return d_func()->sort;
}

void HxDiscussListViewHandler::setSort(const QString &sort)
{
    Q_D(HxDiscussListViewHandler);
    if (d->sort == sort)
        return;
    d->sort = sort;
    Q_EMIT sortChanged();
}

void HxDiscussListViewHandler::slotAppendData(const QVariantList &data)
{
    Q_D(HxDiscussListViewHandler);
    QList<HxDiscussListViewData *> entries;
    // The list comes newest first, as slotLoad100MessasgeData() gets it, and is walked backwards
    // so the newest row ends at the bottom: 30, 29, 28 becomes 28, 29, 30.
    for (auto it = data.crbegin(); it != data.crend(); ++it)
        entries << d->build(this, it->toMap());
    d->model->append(entries);
    Q_EMIT signalDatasAdded();
}

void HxDiscussListViewHandler::slotAppendData(bool isFromDiscussBoard, const QVariantMap &data)
{
    Q_D(HxDiscussListViewHandler);
    d->model->append(d->build(this, data));
    // Counted before it reaches the database; loading a later page flushes the queue before it
    // uses the count as an offset.
    ++d->cachedRowsShown;
    Q_EMIT signalDataAdded(data.value(QStringLiteral("userID")).toString());
    d->pendingDatas << data;
    if (d->pendingDatas.size() >= kBatchSize)
        d->flush(isFromDiscussBoard);
}

void HxDiscussListViewHandler::slotInsertData(const QVariantMap &data)
{
    Q_D(HxDiscussListViewHandler);
    d->model->insert(0, d->build(this, data));
}

void HxDiscussListViewHandler::slotLoadMoreData(bool isFromDiscussBoard, bool isFirstPage)
{
    Q_D(HxDiscussListViewHandler);
    // Writes the queued rows so that the offset below, which counts them, matches the table. With
    // 20 rows cached and 5 queued, all shown, the count is 25 and the query starts after all 25.
    if (!isFirstPage)
        d->flush(isFromDiscussBoard);
    const QVariantList rows
        = HxDBManager::instance()->queryDatasFrom(isFromDiscussBoard, d->pageSize, d->cachedRowsShown);
    for (const QVariant &row : rows)
        slotInsertData(row.toMap());
    d->cachedRowsShown += rows.size();
    if (!rows.isEmpty()) {
        setPage(d->page + 1);
        Q_EMIT signalLoadMoreFinished(true);
    }
    // A full page means the database may hold more, so the server is not asked. A short or empty
    // one falls through to the history.
    if (rows.size() == d->pageSize) {
        Q_EMIT signalHeadItemVisible(true);
        return;
    }
    if (!d->hasMoreHistory) {
        Q_EMIT signalHeadItemVisible(false);
        return;
    }
    HxChatKernel *kernel = HxChatKernel::instance();
    // The web service encodes each query value, so the room password
    // reaches the server as it is whatever characters it holds.
    const QVariantHash query {
        {QStringLiteral("last_id"), QString::number(d->lastID(isFromDiscussBoard))},
        {QStringLiteral("size"), QString::number(d->pageSize)},
        {QStringLiteral("sort"), d->sort},
        {QStringLiteral("type"), isFromDiscussBoard ? QStringLiteral("1") : QStringLiteral("2")},
        {QStringLiteral("code"), kernel ? kernel->password() : QString()},
    };
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/user/getChats"), query);
    if (!reply)
        return;
    // The lambda keeps the flags of this request for when the reply comes. With this as context
    // object, Qt drops the connection when the handler is destroyed.
    connect(reply, &HxWebReply::finished, this,
            [this, isFromDiscussBoard, isFirstPage](int statusCode, const QJsonValue &data) {
                onHistoryReply(isFromDiscussBoard, isFirstPage, statusCode, data);
            });
}

void HxDiscussListViewHandler::slotLoadMoreData(bool isFromDiscussBoard)
{
    slotLoadMoreData(isFromDiscussBoard, false);
}

void HxDiscussListViewHandler::onHistoryReply(bool isFromDiscussBoard, bool isFirstPage, int statusCode,
                                              const QJsonValue &data)
{
    Q_D(HxDiscussListViewHandler);
    if (statusCode != 200) {
        qCDebug(lcDiscussList).noquote() << "httpGet api/user/getChats:" << statusCode;
        Q_EMIT signalLoadMoreFinished(false);
        return;
    }
    // A page that is no list would leave the board's spinner turning.
    if (!data.isArray()) {
        qCDebug(lcDiscussList) << "httpGet api/user/getChats: the page is no list";
        Q_EMIT signalLoadMoreFinished(false);
        return;
    }
    const QVariantList entries = d->parseHistory(data.toArray(), isFromDiscussBoard, isFirstPage);
    // These rows are not added to cachedRowsShown, as they are not written to the database here.
    for (const QVariant &entry : entries)
        slotInsertData(entry.toMap());
    if (!entries.isEmpty())
        Q_EMIT signalLoadMoreFinished(true);
    if (isFirstPage && entries.isEmpty()) {
        Q_EMIT signalLoadMoreFinished(true);
        d->hasMoreHistory = false;
    }
    Q_EMIT signalHeadItemVisible(entries.size() >= d->pageSize);
}

QVariantList HxDiscussListViewHandlerPrivate::parseHistory(const QJsonArray &data, bool board,
                                                           bool isFirstPage)
{
    QVariantList entries;
    HxChatKernel *kernel = HxChatKernel::instance();
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject element = data.at(i).toObject();
        if (element.contains(QLatin1String("id"))) {
            // The outer id is the paging position and is read apart from the message id inside
            // content. It moves on even for elements skipped below, so the next request does not
            // stay at an unreadable entry.
            lastID(board) = element.value(QLatin1String("id")).toInt();
            if (isFirstPage && i == 0)
                firstID(board) = lastID(board);
        }
        const QJsonObject message = element.value(QLatin1String("content")).toObject();
        const QJsonValue value = message.value(QLatin1String("data"));
        if (!value.isObject())
            continue;
        const QJsonObject fields = value.toObject();
        static const char *const keys[] = {"nickname", "uuid", "id", "user_type", "time", "content"};
        // All six keys must be present; an entry lacking one is dropped rather than shown half
        // empty.
        bool complete = true;
        for (const char *key : keys)
            complete = complete && fields.contains(QLatin1String(key));
        if (!complete)
            continue;
        const HxMessageContent content = HxMessageContent::fromJson(
            fields.value(QLatin1String("content")).toArray(), HxMessageContent::Student);
        if (kernel) {
            if (board)
                kernel->addStudentImage(content.pictures);
            else
                kernel->addTeacherImage(content.pictures);
        }
        entries << QVariantMap {
            {QStringLiteral("userName"), fields.value(QLatin1String("nickname")).toString()},
            {QStringLiteral("userID"), fields.value(QLatin1String("uuid")).toString()},
            {QStringLiteral("messageID"), qint64(fields.value(QLatin1String("id")).toDouble())},
            {QStringLiteral("userType"),
             HxSendBoardMessage::shownUserType(fields.value(QLatin1String("user_type")).toString())},
            {QStringLiteral("time"),
             HxSendBoardMessage::timeOfDay(fields.value(QLatin1String("time")).toString())},
            {QStringLiteral("isSpecialMessage"), 0},
            {QStringLiteral("messageBody"), content.body},
        };
    }
    return entries;
}

void HxDiscussListViewHandler::slotRemoveDataAtIndex(int index)
{
    Q_D(HxDiscussListViewHandler);
    if (index < 0 || index >= d->model->size())
        return;
    // The cached rows are the bottom ones: with 30 rows and 20 counted, index 10 to 29 lowers the
    // count and 9 does not. After the oldest counted row is trimmed, the lower offset lets the
    // next page bring it back.
    if (index >= d->model->size() - d->cachedRowsShown)
        --d->cachedRowsShown;
    d->model->remove(index);
}

void HxDiscussListViewHandler::slotRemoveDataAtMessageID(qlonglong messageID)
{
    Q_D(HxDiscussListViewHandler);
    // From the bottom up, so a removal shifts only rows already checked; it goes through
    // slotRemoveDataAtIndex() to have the count follow.
    for (int row = d->model->size() - 1; row >= 0; --row) {
        if (d->model->at(row)->messageID() == messageID)
            slotRemoveDataAtIndex(row);
    }
}

void HxDiscussListViewHandler::slotLoad100MessasgeData(bool isFromDiscussBoard)
{
    Q_D(HxDiscussListViewHandler);
    // Queued rows must be in the table first, or the query below would miss the newest messages.
    d->flush(isFromDiscussBoard);
    d->model->clear();
    d->cachedRowsShown = 0;
    d->restartHistory();
    setPage(0);
    Q_EMIT signalHeadItemVisible(false);
    const QVariantList rows = HxDBManager::instance()->queryDatasFrom(isFromDiscussBoard, kShownRows, 0);
    // Anything but exactly 100 rows leaves the list empty at page 0; slotResetData() checks the
    // table count before calling.
    if (rows.size() != kShownRows)
        return;
    slotAppendData(rows);
    // The list overload of slotAppendData() does not count its rows, so the count is set here.
    d->cachedRowsShown = rows.size();
    setPage(kShownRows / d->pageSize);
    Q_EMIT signalHeadItemVisible(true);
    Q_EMIT signalLoadMoreFinished(true);
}

void HxDiscussListViewHandler::slotResetData(bool isFromDiscussBoard)
{
    Q_D(HxDiscussListViewHandler);
    const int cached = isFromDiscussBoard ? HxDBManager::instance()->discussCount()
                                          : HxDBManager::instance()->administrationCount();
    if (cached < kShownRows || d->model->size() <= kShownRows)
        return;
    // At 102 rows or more the list is rebuilt from the database; at exactly 101 it is enough to
    // drop the top row, which spares the view a full reload.
    if (d->model->size() >= kShownRows + 2) {
        slotLoad100MessasgeData(isFromDiscussBoard);
        return;
    }
    slotRemoveDataAtIndex(0);
    if (d->isTrimmed)
        return;
    Q_EMIT signalHeadItemVisible(true);
    Q_EMIT signalLoadMoreFinished(true);
    d->isTrimmed = true;
    setPage(kShownRows / d->pageSize);
}

void HxDiscussListViewHandler::slotClear(bool isFromDiscussBoard)
{
    Q_D(HxDiscussListViewHandler);
    // Flushed before the list is emptied, so the queued messages reach the database and can be
    // loaded again; with a count of 0 the next load starts from the newest row.
    d->flush(isFromDiscussBoard);
    d->model->clear();
    d->cachedRowsShown = 0;
    d->restartHistory();
    setPage(0);
    Q_EMIT signalHeadItemVisible(false);
}
