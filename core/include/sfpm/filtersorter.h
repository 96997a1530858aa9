/*
 * Sorts by the verdict of filters instead of by a value: compare() is given two source rows, and
 * acceptsRow() reduces one row to a yes or no.
 */
#ifndef HXSFPM_FILTERSORTER_H
#define HXSFPM_FILTERSORTER_H

#include "sfpm/filtercontainer.h"
#include "sfpm/sorter.h"

namespace hxsfpm {

class FilterSorterPrivate;

// Puts the rows that all its filters accept before the others.
class MIVONLIVECORE_EXPORT FilterSorter : public Sorter, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(hxsfpm::FilterContainer)
    Q_PROPERTY(QQmlListProperty<hxsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    explicit FilterSorter(QObject *parent = nullptr);

    QQmlListProperty<Filter> filtersListProperty();

    void modelCompleted(const HxSortFilterProxyModel &proxyModel) override;
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const HxSortFilterProxyModel &proxyModel) const override;

protected:
    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;

private:
    // As the verdict is a boolean, two rows that are both accepted or both refused count as equal
    // here; their relative order has to come from elsewhere.
    bool acceptsRow(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const;

    Q_DECLARE_PRIVATE(FilterSorter)
};

} // namespace hxsfpm

#endif // HXSFPM_FILTERSORTER_H
