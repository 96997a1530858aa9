#ifndef HXSFPM_FILTERCONTAINER_H
#define HXSFPM_FILTERCONTAINER_H

#include "mivonlivecore_export.h"

#include <QList>
#include <QQmlListProperty>

namespace hxsfpm {

class Filter;

// Implemented by every object that holds a list of filters declared inside it
// in QML. The list does not own the filters: the QML engine does.
class MIVONLIVECORE_EXPORT FilterContainer
{
public:
    virtual ~FilterContainer();

    const QList<Filter *> &filterList() const { return m_filters; }

protected:
    virtual void onFilterAppended(Filter *filter) = 0;
    virtual void onFilterRemoved(Filter *filter) = 0;
    virtual void onFiltersCleared() = 0;

    QQmlListProperty<Filter> filtersListProperty(QObject *owner);

    QList<Filter *> m_filters;

private:
    static void appendFilter(QQmlListProperty<Filter> *list, Filter *filter);
    static int filterCount(QQmlListProperty<Filter> *list);
    static Filter *filterAt(QQmlListProperty<Filter> *list, int index);
    static void clearFilters(QQmlListProperty<Filter> *list);
};

} // namespace hxsfpm

Q_DECLARE_INTERFACE(hxsfpm::FilterContainer, "com.mivon.HxSortFilterProxyModel.FilterContainer")

#endif // HXSFPM_FILTERCONTAINER_H
