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
    SortKeyCache::Key readKey(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const;
    SortKeyCache::Key key(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const;

    QString roleName;
    RolePath rolePath;
    mutable SortKeyCache keys;
};

} // namespace hxsfpm

#endif // HXSFPM_ROLESORTER_P_H
