#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QVariantList>
#include <QVariantMap>

class HxStudentListViewHandlerPrivate;

// The students of the room and their marks (ban, oust, hand, call), one
// item per row, owned here. Only hand and call changes report their row as
// changed, as only they move a row in the boards' sorted views; ban and
// oust repaint through the item's own signals. User ids compare exactly.
//
// Lookups by user id go through an index (id to items, item to row), so a
// change costs the same in a room of five thousand as in one of five; the
// row order and every signal are those of a walk over all rows.
class HxStudentListViewHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *studentDatas READ studentDatas CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList studentList READ studentList NOTIFY countChanged)

public:
    explicit HxStudentListViewHandler(QObject *parent = nullptr);
    ~HxStudentListViewHandler() override;

    QAbstractListModel *studentDatas() const;
    int count() const;
    // {"userID", "userName"} per row, in row order.
    QVariantList studentList() const;
    bool containsUserID(const QString &userID) const;

public Q_SLOTS:
    void slotAppendData(const QVariantList &data);
    void slotAppendData(const QVariantMap &data);
    void slotInsertData(const QVariantMap &data);
    void slotRemoveDataAtIndex(int index);
    void slotRemoveDataAtUserID(const QString &userID);
    void slotChangeIsBanAtUserID(const QString &userID, int status);
    void slotChangeIsOustAtUserID(const QString &userID, int status);
    void slotChangeIsHandsupAtUserID(const QString &userID, int status);
    void slotPutAllHandsDown();
    void slotChangeIsCallAtUserID(const QString &userID, int status);
    int slotGetIsBanAtUserID(const QString &userID);
    int slotGetIsOustAtUserID(const QString &userID);
    void slotClear();

Q_SIGNALS:
    void countChanged();

private:
    Q_DECLARE_PRIVATE(HxStudentListViewHandler)
    QScopedPointer<HxStudentListViewHandlerPrivate> d_ptr;
};
