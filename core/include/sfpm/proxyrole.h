#ifndef HXSFPM_PROXYROLE_H
#define HXSFPM_PROXYROLE_H

#include "mivonlivecore_export.h"

#include <QModelIndex>
#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariant>

namespace hxsfpm {

class HxSortFilterProxyModel;
class ProxyRolePrivate;

// Adds computed roles to the model: one for each of providedNames().
class MIVONLIVECORE_EXPORT ProxyRole : public QObject
{
    Q_OBJECT

public:
    ~ProxyRole() override;

    // The value of one provided role for a source row. A computation that
    // asks, directly or through other roles, for its own role's value gets
    // an invalid value instead of recursing.
    QVariant roleValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                       const QString &name);

    virtual void modelCompleted(const HxSortFilterProxyModel &proxyModel);
    virtual QStringList providedNames() = 0;

Q_SIGNALS:
    void invalidated();
    void namesAboutToBeChanged();
    void namesChanged();

protected:
    ProxyRole(ProxyRolePrivate &dd, QObject *parent);

    virtual QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                                  const QString &name)
        = 0;

    void notifyInvalidated();

    const QScopedPointer<ProxyRolePrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(ProxyRole)
    Q_DISABLE_COPY(ProxyRole)
};

} // namespace hxsfpm

#endif // HXSFPM_PROXYROLE_H
