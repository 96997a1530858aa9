/*
 * Gives role-based filters the value they test for a row. The role name is kept whole and split at
 * its dots, and sourceValue() either reads a role directly or walks from the head role's object
 * through its properties.
 */
#include "sfpm/rolefilter_p.h"

#include "hxsortfilterproxymodel.h"

namespace hxsfpm {

RoleFilter::RoleFilter(RoleFilterPrivate &dd, QObject *parent)
    : Filter(dd, parent)
{
}

QString RoleFilter::roleName() const
{
    Q_D(const RoleFilter);
    return d->roleName;
}

void RoleFilter::setRoleName(const QString &roleName)
{
    Q_D(RoleFilter);
    if (d->roleName == roleName)
        return;
    d->rolePath.setName(roleName);
    d->roleName = roleName;
    emit roleNameChanged();
    notifyInvalidated();
}

QVariant RoleFilter::sourceValue(const QModelIndex &sourceIndex,
                                 const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const RoleFilter);
    const RolePath &path = d->rolePath;
    if (!path.isPath())
        return proxyModel.sourceData(sourceIndex, d->roleName);

    QObject *object = objectOf(proxyModel.sourceData(sourceIndex, path.head()));
    const int last = path.size() - 1;
    // For "item.owner.name" last is 2: the loop reads "owner" as an object, and the final read
    // takes "name" from it. A null object on the way ends the walk.
    for (int i = 1; object && i < last; ++i)
        object = objectOf(path.read(object, i));
    if (object)
        return path.read(object, last);
    // A broken path: the whole dotted text may still be a role of its own.
    return proxyModel.sourceData(sourceIndex, d->roleName);
}

} // namespace hxsfpm
