/*
 * Provides a role whose value tells whether a row passes all the filters listed in it. Changes to
 * the list, and invalidations from its filters, are passed on as invalidations of the role.
 */
#include "sfpm/filterrole.h"

#include "sfpm/filter.h"
#include "sfpm/singlerole_p.h"

namespace hxsfpm {

class FilterRolePrivate : public SingleRolePrivate
{
};

FilterRole::FilterRole(QObject *parent)
    : SingleRole(*new FilterRolePrivate, parent)
{
}

QQmlListProperty<Filter> FilterRole::filtersListProperty()
{
    return FilterContainer::filtersListProperty(this);
}

QVariant FilterRole::computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel)
{
    // Stops at the first refusal. With an empty list the loop is skipped and the value is true.
    for (Filter *filter : qAsConst(m_filters)) {
        if (!filter->accepts(sourceIndex, proxyModel))
            return false;
    }
    return true;
}

void FilterRole::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &FilterRole::notifyInvalidated);
    notifyInvalidated();
}

void FilterRole::onFilterRemoved(Filter *filter)
{
    // Without this, later changes to a filter that has left the list would still invalidate the
    // role.
    disconnect(filter, &Filter::invalidated, this, &FilterRole::notifyInvalidated);
    notifyInvalidated();
}

void FilterRole::onFiltersCleared()
{
    notifyInvalidated();
}

} // namespace hxsfpm
