/*
 * Base for proxy roles that provide exactly one name; a computation asked for by name is passed on
 * to the overload without it.
 */
#include "sfpm/singlerole_p.h"

namespace hxsfpm {

SingleRole::SingleRole(SingleRolePrivate &dd, QObject *parent)
    : ProxyRole(dd, parent)
{
}

QString SingleRole::name() const
{
    Q_D(const SingleRole);
    return d->name;
}

void SingleRole::setName(const QString &name)
{
    Q_D(SingleRole);
    if (d->name == name)
        return;
    // Goes out while name() still returns the old name; namesChanged() follows the switch.
    emit namesAboutToBeChanged();
    d->name = name;
    emit nameChanged();
    emit namesChanged();
}

QStringList SingleRole::providedNames()
{
    Q_D(const SingleRole);
    return {d->name};
}

QVariant SingleRole::computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                                  const QString &name)
{
    Q_UNUSED(name)
    return computeValue(sourceIndex, proxyModel);
}

} // namespace hxsfpm
