/*
 * Turns a list of filters into a single boolean role: QML fills the list through the default
 * property, and computeValue() judges one source row against it.
 */
#ifndef HXSFPM_FILTERROLE_H
#define HXSFPM_FILTERROLE_H

#include "sfpm/filtercontainer.h"
#include "sfpm/singlerole.h"

namespace hxsfpm {

class FilterRolePrivate;

// True for the rows that every filter of its list accepts.
class MIVONLIVECORE_EXPORT FilterRole : public SingleRole, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(hxsfpm::FilterContainer)
    Q_PROPERTY(QQmlListProperty<hxsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    explicit FilterRole(QObject *parent = nullptr);

    // Hides the FilterContainer overload that takes an owner, so inside this class that one must
    // be called with its class name in front.
    QQmlListProperty<Filter> filtersListProperty();

protected:
    using SingleRole::computeValue;
    QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) override;

    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;

private:
    Q_DECLARE_PRIVATE(FilterRole)
};

} // namespace hxsfpm

#endif // HXSFPM_FILTERROLE_H
