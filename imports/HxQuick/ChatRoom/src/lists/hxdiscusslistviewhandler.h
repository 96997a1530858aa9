#pragma once

#include <QAbstractListModel>
#include <QJsonValue>
#include <QObject>
#include <QScopedPointer>
#include <QVariantList>
#include <QVariantMap>

class HxDiscussListViewHandlerPrivate;

// The rows of one discussion board: live messages, older pages read back
// from the room cache and, beyond what the cache holds, history pages from
// the server. Every paging call names its board (true: students').
class HxDiscussListViewHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *discussDatas READ discussDatas CONSTANT)
    Q_PROPERTY(int pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString sort READ sort WRITE setSort NOTIFY sortChanged)
public:
    explicit HxDiscussListViewHandler(QObject *parent = nullptr);
    ~HxDiscussListViewHandler() override;

    QAbstractListModel *discussDatas() const;
    int pageSize() const;
    // Values below 1 are ignored (logged): the pages divide by it.
    void setPageSize(int pageSize);
    int page() const;
    void setPage(int page);
    QString sort() const;
    void setSort(const QString &sort);

public Q_SLOTS:
    void slotAppendData(const QVariantList &data);
    void slotAppendData(bool isFromDiscussBoard, const QVariantMap &data);
    void slotInsertData(const QVariantMap &data);
    void slotLoadMoreData(bool isFromDiscussBoard, bool isFirstPage);
    void slotLoadMoreData(bool isFromDiscussBoard);
    void slotRemoveDataAtIndex(int index);
    void slotRemoveDataAtMessageID(qlonglong messageID);
    void slotLoad100MessasgeData(bool isFromDiscussBoard);
    void slotResetData(bool isFromDiscussBoard);
    void slotClear(bool isFromDiscussBoard);

Q_SIGNALS:
    void pageSizeChanged();
    void pageChanged();
    void sortChanged();
    void signalHeadItemVisible(bool visible);
    void signalLoadMoreFinished(bool result);
    void signalDatasAdded();
    void signalDataAdded(const QString &userID);

private:
    void onHistoryReply(bool isFromDiscussBoard, bool isFirstPage, int statusCode, const QJsonValue &data);

    Q_DECLARE_PRIVATE(HxDiscussListViewHandler)
    QScopedPointer<HxDiscussListViewHandlerPrivate> d_ptr;
};
