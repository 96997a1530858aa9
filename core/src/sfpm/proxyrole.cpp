/*
 * Guards the computation of a role's value against re-entry and passes on change notices.
 */
#include "sfpm/proxyrole_p.h"

namespace hxsfpm {

ProxyRole::ProxyRole(ProxyRolePrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

ProxyRole::~ProxyRole() = default;

QVariant ProxyRole::roleValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                              const QString &name)
{
    Q_D(ProxyRole);
    // tryLock() also fails in the thread that holds the mutex, so a role whose computation asks
    // for itself returns here; lock() would deadlock.
    if (!d->mutex.tryLock())
        return QVariant();
    const QVariant value = computeValue(sourceIndex, proxyModel, name);
    d->mutex.unlock();
    return value;
}

void ProxyRole::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel)
}

void ProxyRole::notifyInvalidated()
{
    emit invalidated();
}

} // namespace hxsfpm
