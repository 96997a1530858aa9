#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QVariantList>
#include <QVariantMap>

class HxTeacherListViewHandlerPrivate;

// The room's teachers, assistants and hosts, the active pusher on top.
// count and currentIndex belong to the view: count is written from outside
// (the list operations leave it alone) and bounds currentIndex.
class HxTeacherListViewHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *teacherDatas READ teacherDatas CONSTANT)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    explicit HxTeacherListViewHandler(QObject *parent = nullptr);
    ~HxTeacherListViewHandler() override;

    QAbstractListModel *teacherDatas() const;
    int count() const;
    void setCount(int count);
    int currentIndex() const;
    void setCurrentIndex(int index);

    // {"userName", "userID", "userType"} of the first row with that id, or empty.
    QVariantMap userInfoAtUserID(const QString &userID) const;
    bool containsUserID(const QString &userID) const;

public Q_SLOTS:
    void slotAppendData(const QVariantList &data);
    void slotAppendData(const QVariantMap &data);
    void slotInsertData(const QVariantMap &data);
    void slotRemoveDataAtIndex(int index);
    void slotRemoveDataAtUserID(const QString &userID);
    void slotMoveToFirst(const QString &pusher);
    void slotSetUserName(const QString &name, const QString &id);
    void slotClear();
    void slotSetButtonText(const QString &text);

Q_SIGNALS:
    void countChanged();
    void currentIndexChanged();

private:
    Q_DECLARE_PRIVATE(HxTeacherListViewHandler)
    QScopedPointer<HxTeacherListViewHandlerPrivate> d_ptr;
};
