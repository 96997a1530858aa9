/*
 * A row matches as soon as one enabled child accepts it. Disabled children are passed over, so
 * with none enabled no row matches.
 */
#include "sfpm/anyoffilter.h"

#include "sfpm/filtercontainerfilter_p.h"

namespace hxsfpm {

AnyOfFilter::AnyOfFilter(QObject *parent)
    : FilterContainerFilter(*new FilterContainerFilterPrivate, parent)
{
}

bool AnyOfFilter::matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    for (Filter *filter : m_filters) {
        if (filter->enabled() && filter->accepts(sourceIndex, proxyModel))
            return true;
    }
    return false;
}

} // namespace hxsfpm
