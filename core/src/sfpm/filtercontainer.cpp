/*
 * Backs a QML list property with a list of filter pointers. The list callbacks are static, so they
 * get the container back from the property's data pointer, work on m_filters and, after a change,
 * call a hook in which the owning class connects signals and invalidates itself.
 */
#include "sfpm/filtercontainer.h"

namespace hxsfpm {

FilterContainer::~FilterContainer() = default;

QQmlListProperty<Filter> FilterContainer::filtersListProperty(QObject *owner)
{
    // The callbacks cast data back to FilterContainer, so the pointer stored must be of exactly
    // that type, not the owner's.
    return QQmlListProperty<Filter>(owner, static_cast<void *>(this), &FilterContainer::appendFilter,
                                    &FilterContainer::filterCount, &FilterContainer::filterAt,
                                    &FilterContainer::clearFilters);
}

void FilterContainer::appendFilter(QQmlListProperty<Filter> *list, Filter *filter)
{
    if (!filter)
        return;
    auto *container = static_cast<FilterContainer *>(list->data);
    container->m_filters.append(filter);
    container->onFilterAppended(filter);
}

int FilterContainer::filterCount(QQmlListProperty<Filter> *list)
{
    return static_cast<FilterContainer *>(list->data)->m_filters.size();
}

Filter *FilterContainer::filterAt(QQmlListProperty<Filter> *list, int index)
{
    // value() gives a null pointer for an index outside the list.
    return static_cast<FilterContainer *>(list->data)->m_filters.value(index);
}

void FilterContainer::clearFilters(QQmlListProperty<Filter> *list)
{
    auto *container = static_cast<FilterContainer *>(list->data);
    container->m_filters.clear();
    container->onFiltersCleared();
}

} // namespace hxsfpm
