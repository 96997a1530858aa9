#pragma once

#include <QSortFilterProxyModel>

// The contact list without the contacts marked for deletion.
class HxContactFilterMode : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
