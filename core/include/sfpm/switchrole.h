/*
 * Computes a role's value by cases: the filters declared inside the object are the conditions, and
 * a filter carries its result in the attached property SwitchRole.value. SingleRole supplies the
 * name and the computeValue() hook, FilterContainer the callbacks for changes to the filter list.
 */
#ifndef HXSFPM_SWITCHROLE_H
#define HXSFPM_SWITCHROLE_H

#include "sfpm/filtercontainer.h"
#include "sfpm/singlerole.h"
#include "sfpm/switchroleattached.h"

#include <QtQml/qqml.h>

namespace hxsfpm {

class SwitchRolePrivate;

// The "SwitchRole.value" of the first enabled filter that accepts the row,
// else the default role's value or the default value.
class MIVONLIVECORE_EXPORT SwitchRole : public SingleRole, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(hxsfpm::FilterContainer)
    Q_PROPERTY(
        QString defaultRoleName READ defaultRoleName WRITE setDefaultRoleName NOTIFY defaultRoleNameChanged)
    Q_PROPERTY(QVariant defaultValue READ defaultValue WRITE setDefaultValue NOTIFY defaultValueChanged)
    Q_PROPERTY(QQmlListProperty<hxsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    explicit SwitchRole(QObject *parent = nullptr);

    QString defaultRoleName() const;
    void setDefaultRoleName(const QString &defaultRoleName);

    QVariant defaultValue() const;
    void setDefaultValue(const QVariant &defaultValue);

    QQmlListProperty<Filter> filtersListProperty();

    void modelCompleted(const HxSortFilterProxyModel &proxyModel) override;

    // The QML engine finds this function by its exact name; it supplies the object behind
    // SwitchRole.value.
    static SwitchRoleAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void defaultRoleNameChanged();
    void defaultValueChanged();

protected:
    using SingleRole::computeValue;
    // Declaring this overload hides SingleRole's three-argument one, hence the using declaration.
    QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) override;

    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;

private:
    Q_DECLARE_PRIVATE(SwitchRole)
};

} // namespace hxsfpm

// Must stand outside the namespace, because the macro specialises a global Qt template; without it
// the engine ignores qmlAttachedProperties().
QML_DECLARE_TYPEINFO(hxsfpm::SwitchRole, QML_HAS_ATTACHED_PROPERTIES)

#endif // HXSFPM_SWITCHROLE_H
