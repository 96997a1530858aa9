#pragma once

#include "hxlogdata.h"

#include <hxlistmodel.h>

#include <QVariantList>

// The winners of one round, in the order given, for QML views. The items
// are its children; clear() deletes them.
class HxLogDataHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *logDatas READ logDatas CONSTANT)

public:
    explicit HxLogDataHandler(QObject *parent = nullptr);

    QAbstractListModel *logDatas() const;
    HxListModel<HxLogData> *list() const { return m_list; }
    // One item per winner map ("userID", "userName"; missing keys give empty
    // texts), appended in one insertion.
    void fill(const QVariantList &winners);
    void clear();

private:
    HxListModel<HxLogData> *const m_list;
};
