#ifndef HXSORTFILTERPROXYMODEL_P_H
#define HXSORTFILTERPROXYMODEL_P_H

#include "hxsortfilterproxymodel.h"

#include <QHash>
#include <QPair>
#include <QVector>

namespace hxsfpm {

class HxSortFilterProxyModelPrivate
{
public:
    static const HxSortFilterProxyModelPrivate *get(const HxSortFilterProxyModel &model)
    {
        return model.d_func();
    }

    explicit HxSortFilterProxyModelPrivate(HxSortFilterProxyModel *q)
        : q_ptr(q)
    {
    }

    // The first role of roleNames() with that name, or -1.
    int findRole(const QString &roleName) const;
    // The role that sourceData() reads for a name: that role, else 0.
    int dataRoleForName(const QString &roleName) const
    {
        const int role = findRole(roleName);
        return role == -1 ? 0 : role;
    }
    void rebuildRoleIndex();

    HxSortFilterProxyModel *const q_ptr;

    QString filterRoleName;
    QVariant filterValue;
    QString sortRoleName;
    bool ascendingSortOrder = true;
    bool completed = false;

    QHash<int, QByteArray> roleNames;
    QHash<int, QPair<ProxyRole *, QString>> proxyRoleMap;
    QVector<int> proxyRoleNumbers;
    // roleNames backwards, so that lookups by name are not a scan per row.
    QHash<QString, int> roleIndex;
    // Moves on at every filtering call and every change notice: sorters keep
    // what they read for a row only while it stays the same (SortKeyCache).
    mutable quint64 sortEpoch = 1;
    QVector<QMetaObject::Connection> sourceConnections;

    Q_DECLARE_PUBLIC(HxSortFilterProxyModel)
};

} // namespace hxsfpm

#endif // HXSORTFILTERPROXYMODEL_P_H
