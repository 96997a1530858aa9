/*
 * A row matches when each child filter accepts it; the first refusal ends the loop, and an empty
 * container matches every row.
 */
#include "sfpm/alloffilter.h"

#include "sfpm/filtercontainerfilter_p.h"

namespace hxsfpm {

AllOfFilter::AllOfFilter(QObject *parent)
    : FilterContainerFilter(*new FilterContainerFilterPrivate, parent)
{
}

bool AllOfFilter::matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    for (Filter *filter : m_filters) {
        if (!filter->accepts(sourceIndex, proxyModel))
            return false;
    }
    return true;
}

} // namespace hxsfpm
