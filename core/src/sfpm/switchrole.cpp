/*
 * Computes a role's value for each row by trying a list of filters in order, each carrying its
 * result in a SwitchRoleAttached object. The first enabled filter that accepts the row and has a
 * valid value decides; otherwise the default role or the default value is used. Changes to the
 * filters, their values or the defaults all lead to notifyInvalidated(), so that values can be
 * computed again.
 */
#include "sfpm/switchrole.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/filter.h"
#include "sfpm/singlerole_p.h"

#include <QDebug>

namespace hxsfpm {

class SwitchRolePrivate : public SingleRolePrivate
{
public:
    QString defaultRoleName;
    QVariant defaultValue;
};

SwitchRole::SwitchRole(QObject *parent)
    : SingleRole(*new SwitchRolePrivate, parent)
{
}

QString SwitchRole::defaultRoleName() const
{
    Q_D(const SwitchRole);
    return d->defaultRoleName;
}

void SwitchRole::setDefaultRoleName(const QString &defaultRoleName)
{
    Q_D(SwitchRole);
    if (d->defaultRoleName == defaultRoleName)
        return;
    d->defaultRoleName = defaultRoleName;
    emit defaultRoleNameChanged();
    notifyInvalidated();
}

QVariant SwitchRole::defaultValue() const
{
    Q_D(const SwitchRole);
    return d->defaultValue;
}

void SwitchRole::setDefaultValue(const QVariant &defaultValue)
{
    Q_D(SwitchRole);
    if (d->defaultValue == defaultValue)
        return;
    d->defaultValue = defaultValue;
    emit defaultValueChanged();
    notifyInvalidated();
}

QQmlListProperty<Filter> SwitchRole::filtersListProperty()
{
    return FilterContainer::filtersListProperty(this);
}

// The filters belong to this role's own list, so the completed model is passed on to them from
// here.
void SwitchRole::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : qAsConst(m_filters))
        filter->modelCompleted(proxyModel);
}

SwitchRoleAttached *SwitchRole::qmlAttachedProperties(QObject *object)
{
    return new SwitchRoleAttached(object);
}

QVariant SwitchRole::computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel)
{
    Q_D(const SwitchRole);
    // List order is precedence: if two filters with values 1 and 2 both accept a row, the result
    // is 1. If the first has no valid value, a warning is logged and the search goes on, giving 2.
    for (Filter *filter : qAsConst(m_filters)) {
        if (!filter->enabled() || !filter->accepts(sourceIndex, proxyModel))
            continue;
        // With false, a lookup never creates an attached object; a missing one counts as no value.
        auto *attached
            = qobject_cast<SwitchRoleAttached *>(qmlAttachedPropertiesObject<SwitchRole>(filter, false));
        if (attached && attached->value().isValid())
            return attached->value();
        qWarning() << "No SwitchRole.value provided for this filter" << filter;
    }
    // A default role name takes precedence: defaultValue is used only while the name is empty.
    if (!d->defaultRoleName.isEmpty())
        return proxyModel.sourceData(sourceIndex, d->defaultRoleName);
    return d->defaultValue;
}

void SwitchRole::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &SwitchRole::notifyInvalidated);
    // With true, the attached object is created now if need be, so that a value set later is also
    // noticed.
    auto *attached
        = qobject_cast<SwitchRoleAttached *>(qmlAttachedPropertiesObject<SwitchRole>(filter, true));
    if (attached)
        connect(attached, &SwitchRoleAttached::valueChanged, this, &SwitchRole::notifyInvalidated);
    notifyInvalidated();
}

void SwitchRole::onFilterRemoved(Filter *filter)
{
    Q_UNUSED(filter)
    notifyInvalidated();
}

void SwitchRole::onFiltersCleared()
{
    notifyInvalidated();
}

} // namespace hxsfpm
