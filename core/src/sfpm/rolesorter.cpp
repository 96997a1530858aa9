#include "sfpm/rolesorter_p.h"

#include "sfpm/hxsortfilterproxymodel_p.h"

namespace hxsfpm {

RoleSorter::RoleSorter(QObject *parent)
    : Sorter(*new RoleSorterPrivate, parent)
{
}

RoleSorter::RoleSorter(RoleSorterPrivate &dd, QObject *parent)
    : Sorter(dd, parent)
{
}

QString RoleSorter::roleName() const
{
    Q_D(const RoleSorter);
    return d->roleName;
}

void RoleSorter::setRoleName(const QString &roleName)
{
    Q_D(RoleSorter);
    if (d->roleName == roleName)
        return;
    d->rolePath.setName(roleName);
    d->roleName = roleName;
    d->keys.clear();
    emit roleNameChanged();
    notifyInvalidated();
}

QPair<QVariant, QVariant> RoleSorter::sourceValues(const QModelIndex &sourceLeft,
                                                   const QModelIndex &sourceRight,
                                                   const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const RoleSorter);
    // Both rows are walked; a path that breaks on either side leaves the
    // pair to the whole name as a role name, which as a rule names nothing.
    const SortKeyCache::Key left = d->key(sourceLeft, proxyModel);
    const SortKeyCache::Key right = d->key(sourceRight, proxyModel);
    if (left.reached && right.reached)
        return qMakePair(left.value, right.value);
    const int role = proxyModel.roleForName(d->roleName);
    if (role == -1)
        return {};
    return qMakePair(proxyModel.sourceData(sourceLeft, role), proxyModel.sourceData(sourceRight, role));
}

SortKeyCache::Key RoleSorterPrivate::key(const QModelIndex &sourceIndex,
                                         const HxSortFilterProxyModel &proxyModel) const
{
    const bool cacheable = sourceIndex.isValid() && !sourceIndex.parent().isValid();
    if (!cacheable)
        return readKey(sourceIndex, proxyModel);
    const quint64 epoch = HxSortFilterProxyModelPrivate::get(proxyModel)->sortEpoch;
    if (const SortKeyCache::Key *cached = keys.find(&proxyModel, epoch, sourceIndex.row()))
        return *cached;
    const SortKeyCache::Key key = readKey(sourceIndex, proxyModel);
    keys.store(&proxyModel, epoch, sourceIndex.row(), key);
    return key;
}

SortKeyCache::Key RoleSorterPrivate::readKey(const QModelIndex &sourceIndex,
                                             const HxSortFilterProxyModel &proxyModel) const
{
    SortKeyCache::Key key;
    if (!rolePath.isPath()) {
        const int role = proxyModel.roleForName(roleName);
        if (role != -1)
            key.value = proxyModel.sourceData(sourceIndex, role);
        key.reached = true;
        return key;
    }
    const int headRole = HxSortFilterProxyModelPrivate::get(proxyModel)->dataRoleForName(rolePath.head());
    QObject *object = objectOf(proxyModel.sourceData(sourceIndex, headRole));
    const int last = rolePath.size() - 1;
    for (int i = 1; object && i < last; ++i)
        object = objectOf(rolePath.read(object, i));
    if (object) {
        key.value = rolePath.read(object, last);
        key.reached = true;
    }
    return key;
}

int RoleSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const HxSortFilterProxyModel &proxyModel) const
{
    const QPair<QVariant, QVariant> values = sourceValues(sourceLeft, sourceRight, proxyModel);
    const int order = compareVariants(values.first, values.second);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace hxsfpm
