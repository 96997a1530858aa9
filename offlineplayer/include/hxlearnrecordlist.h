#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxLearnRecordListPrivate;

// The learning history: the lessons with a play position, newest first,
// with where each sits in the course tree.
class HxLearnRecordList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *recordModel READ recordModel NOTIFY recordModelChanged)

public:
    explicit HxLearnRecordList(QObject *parent = nullptr);
    ~HxLearnRecordList() override;

    QAbstractListModel *recordModel() const;

Q_SIGNALS:
    void recordModelChanged();

public Q_SLOTS:
    void getListModelData();
    QStringList getKeys(const QString &id);
    void removeInvalidItem(const QString &id);

private:
    QScopedPointer<HxLearnRecordListPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLearnRecordList)
};
