/*
 * Common part of filters that contain other filters. Completion of the model is handed down to the
 * children, and an invalidation of a child is passed up as one of this filter, so a change deep in
 * a nest reaches the outermost holder level by level.
 */
#include "sfpm/filtercontainerfilter_p.h"

namespace hxsfpm {

FilterContainerFilter::FilterContainerFilter(FilterContainerFilterPrivate &dd, QObject *parent)
    : Filter(dd, parent)
{
}

void FilterContainerFilter::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : qAsConst(m_filters))
        filter->modelCompleted(proxyModel);
}

QQmlListProperty<Filter> FilterContainerFilter::filtersListProperty()
{
    return FilterContainer::filtersListProperty(this);
}

void FilterContainerFilter::onFilterAppended(Filter *filter)
{
    // While this filter is disabled, notifyInvalidated() emits nothing and a child's change stops
    // here.
    connect(filter, &Filter::invalidated, this, &FilterContainerFilter::notifyInvalidated);
    notifyInvalidated();
}

void FilterContainerFilter::onFilterRemoved(Filter *filter)
{
    Q_UNUSED(filter)
    notifyInvalidated();
}

void FilterContainerFilter::onFiltersCleared()
{
    notifyInvalidated();
}

} // namespace hxsfpm
