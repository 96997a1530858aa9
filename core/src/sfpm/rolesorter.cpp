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
    return qMakePair(*left, *right);
}

bool RoleSorterPrivate::values(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                               const HxSortFilterProxyModel &proxyModel, const QVariant *&left,
                               const QVariant *&right) const
{
    const SortKeyCache::Key *leftKey = nullptr;
    const SortKeyCache::Key *rightKey = nullptr;
    const bool cacheable = sourceLeft.isValid() && sourceRight.isValid() && !sourceLeft.parent().isValid()
        && !sourceRight.parent().isValid();
    const quint64 epoch = HxSortFilterProxyModelPrivate::get(proxyModel)->sortEpoch;
    const int leftRow = sourceLeft.row();
    const int rightRow = sourceRight.row();
    if (cacheable) {
        keys.prepare(&proxyModel, qMax(leftRow, rightRow));
        leftKey = keys.find(epoch, leftRow);
        rightKey = keys.find(epoch, rightRow);
    }
    if (!leftKey || !rightKey) {
        // Reading a row may run QML (proxy roles) that comes back here, so
        // nothing found so far is held while another row is read.
        SortKeyCache::Key left = leftKey ? *leftKey : readKey(sourceLeft, proxyModel);
        rightKey = nullptr;
        if (cacheable) {
            keys.prepare(&proxyModel, qMax(leftRow, rightRow));
            rightKey = keys.find(epoch, rightRow);
        }
        SortKeyCache::Key right = rightKey ? *rightKey : readKey(sourceRight, proxyModel);
        if (cacheable) {
            keys.prepare(&proxyModel, qMax(leftRow, rightRow));
            keys.store(epoch, leftRow, SortKeyCache::Key(left));
            keys.store(epoch, rightRow, SortKeyCache::Key(right));
        }
        uncached[0] = std::move(left);
        uncached[1] = std::move(right);
        leftKey = &uncached[0];
        rightKey = &uncached[1];
    }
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
    Q_D(const RoleSorter);
    const QVariant *left = nullptr;
    const QVariant *right = nullptr;
    d->values(sourceLeft, sourceRight, proxyModel, left, right);
    const int order = compareVariants(*left, *right);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace hxsfpm
