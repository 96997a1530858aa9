#ifndef HXSFPM_ROLESORTER_P_H
#define HXSFPM_ROLESORTER_P_H

#include "sfpm/rolepath_p.h"
#include "sfpm/rolesorter.h"
#include "sfpm/sorter_p.h"
#include "sfpm/sortkeycache_p.h"

namespace hxsfpm {

class RoleSorterPrivate : public SorterPrivate
{
public:
    // The value that this sorter compares for one source row.
    SortKey readKey(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const;
    // The values of both rows, and whether they are what the sorter
    // compares; valid until the next call.
    bool values(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const HxSortFilterProxyModel &proxyModel, const QVariant *&left,
                const QVariant *&right) const;

    QString roleName;
    RolePath rolePath;
    mutable SortKeyCache keys;
    mutable QPair<QVariant, QVariant> fallback;
};

} // namespace hxsfpm

#endif // HXSFPM_ROLESORTER_P_H
