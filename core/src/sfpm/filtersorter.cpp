/*
 * Sorts rows by whether they pass a set of filters: accepted rows come before refused ones.
 * compare() asks acceptsRow() for both rows and only looks at whether the answers differ. A change
 * to the list or to one of its filters invalidates the sorter, so the order is worked out again.
 */
#include "sfpm/filtersorter.h"

#include "sfpm/filter.h"
#include "sfpm/sorter_p.h"

namespace hxsfpm {

class FilterSorterPrivate : public SorterPrivate
{
};

FilterSorter::FilterSorter(QObject *parent)
    : Sorter(*new FilterSorterPrivate, parent)
{
}

QQmlListProperty<Filter> FilterSorter::filtersListProperty()
{
    return FilterContainer::filtersListProperty(this);
}

void FilterSorter::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : qAsConst(m_filters))
        filter->modelCompleted(proxyModel);
}

int FilterSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                          const HxSortFilterProxyModel &proxyModel) const
{
    const bool leftAccepted = acceptsRow(sourceLeft, proxyModel);
    const bool rightAccepted = acceptsRow(sourceRight, proxyModel);
    // Two accepted or two refused rows tie, which leaves their order to later criteria. Accepted
    // against refused gives -1, the reverse gives 1.
    if (leftAccepted == rightAccepted)
        return 0;
    return leftAccepted ? -1 : 1;
}

bool FilterSorter::acceptsRow(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    // An empty list accepts every row, so all rows tie and the sorter has no effect.
    for (Filter *filter : m_filters) {
        if (!filter->accepts(sourceIndex, proxyModel))
            return false;
    }
    return true;
}

void FilterSorter::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &FilterSorter::notifyInvalidated);
    notifyInvalidated();
}

void FilterSorter::onFilterRemoved(Filter *filter)
{
    disconnect(filter, &Filter::invalidated, this, &FilterSorter::notifyInvalidated);
    notifyInvalidated();
}

void FilterSorter::onFiltersCleared()
{
    notifyInvalidated();
}

} // namespace hxsfpm
