/*
 * Orders two source rows by the value of a role or of a dotted property path. compare() gets both
 * values from values(), which hands the key cache readKey() as its reader. Cached keys belong to
 * one role name and one sort epoch. When a path cannot be followed for either row, the whole name
 * is tried as a role for both.
 */
#include "sfpm/rolesorter_p.h"

#include "sfpm/hxsortfilterproxymodel_p.h"

#include <utility>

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
    // The cached keys were read under the old name, so they must go before the signals, which may
    // lead to new comparisons.
    d->keys.clear();
    emit roleNameChanged();
    notifyInvalidated();
}

QPair<QVariant, QVariant> RoleSorter::sourceValues(const QModelIndex &sourceLeft,
                                                   const QModelIndex &sourceRight,
                                                   const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const RoleSorter);
    const QVariant *left = nullptr;
    const QVariant *right = nullptr;
    d->values(sourceLeft, sourceRight, proxyModel, left, right);
    // Copies the values, because the pointers hold only until the next values() call.
    return qMakePair(*left, *right);
}

bool RoleSorterPrivate::values(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                               const HxSortFilterProxyModel &proxyModel, const QVariant *&left,
                               const QVariant *&right) const
{
    const SortKey *leftKey = nullptr;
    const SortKey *rightKey = nullptr;
    const quint64 epoch = HxSortFilterProxyModelPrivate::get(proxyModel)->sortEpoch;
    keys.pair(
        &proxyModel, epoch, sourceLeft, sourceRight,
        [&](const QModelIndex &index) { return readKey(index, proxyModel); }, leftKey, rightKey);
    // Both must be reached, as a property of one row must not be compared with a role of the
    // other: if the left gives 5 and the right breaks, the 5 is dropped too.
    if (leftKey->reached && rightKey->reached) {
        left = &leftKey->value;
        right = &rightKey->value;
        return true;
    }
    // A path that breaks on either side leaves the pair to the whole name as
    // a role name, which as a rule names nothing: both are then invalid.
    fallback = {};
    const int role = proxyModel.roleForName(roleName);
    if (role != -1)
        fallback
            = qMakePair(proxyModel.sourceData(sourceLeft, role), proxyModel.sourceData(sourceRight, role));
    left = &fallback.first;
    right = &fallback.second;
    return false;
}

SortKey RoleSorterPrivate::readKey(const QModelIndex &sourceIndex,
                                   const HxSortFilterProxyModel &proxyModel) const
{
    SortKey key;
    if (!rolePath.isPath()) {
        const int role = proxyModel.roleForName(roleName);
        if (role != -1)
            key.value = proxyModel.sourceData(sourceIndex, role);
        // A plain name counts as reached even when no role has it. The value is then invalid, and
        // the fallback, which would look up the same name again, is skipped.
        key.reached = true;
        return key;
    }
    // An unknown head name gives role 0 here, not -1, so the walk then starts from the value of
    // role 0.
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
    Q_D(const RoleSorter);
    const QVariant *left = nullptr;
    const QVariant *right = nullptr;
    d->values(sourceLeft, sourceRight, proxyModel, left, right);
    const int order = compareVariants(*left, *right);
    // Reduces the result to exactly -1, 0 or 1, whatever its size.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace hxsfpm
