/*
 * Gives filters that combine other filters their shared half: FilterContainer keeps the child
 * list, Filter supplies the row-test interface, and subclasses such as AllOfFilter implement
 * matches().
 */
#ifndef HXSFPM_FILTERCONTAINERFILTER_H
#define HXSFPM_FILTERCONTAINERFILTER_H

#include "sfpm/filter.h"
#include "sfpm/filtercontainer.h"

namespace hxsfpm {

class FilterContainerFilterPrivate;

// A filter made of the filters declared inside it.
class MIVONLIVECORE_EXPORT FilterContainerFilter : public Filter, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(hxsfpm::FilterContainer)
    Q_PROPERTY(QQmlListProperty<hxsfpm::Filter> filters READ filtersListProperty NOTIFY filtersChanged)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    void modelCompleted(const HxSortFilterProxyModel &proxyModel) override;

    // The property's READ needs a getter without arguments, which the protected FilterContainer
    // overload, taking an owner, cannot be.
    QQmlListProperty<Filter> filtersListProperty();

Q_SIGNALS:
    void filtersChanged();

protected:
    FilterContainerFilter(FilterContainerFilterPrivate &dd, QObject *parent);

    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;

private:
    Q_DECLARE_PRIVATE(FilterContainerFilter)
};

} // namespace hxsfpm

#endif // HXSFPM_FILTERCONTAINERFILTER_H
