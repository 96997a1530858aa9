/*
 * Narrows ProxyRole's lookup by name to a role with one value, so a subclass writes only the
 * computeValue() overload that takes no name.
 */
#ifndef HXSFPM_SINGLEROLE_H
#define HXSFPM_SINGLEROLE_H

#include "sfpm/proxyrole.h"

namespace hxsfpm {

class SingleRolePrivate;

// A proxy role that provides exactly one role, under its name.
class MIVONLIVECORE_EXPORT SingleRole : public ProxyRole
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    QString name() const;
    void setName(const QString &name);

    QStringList providedNames() override;

Q_SIGNALS:
    void nameChanged();

protected:
    SingleRole(SingleRolePrivate &dd, QObject *parent);

    // Final: subclasses implement the overload below instead. Doing so hides this one, so they
    // need a using declaration to keep both visible.
    QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                          const QString &name) final;
    virtual QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel)
        = 0;

private:
    Q_DECLARE_PRIVATE(SingleRole)
};

} // namespace hxsfpm

#endif // HXSFPM_SINGLEROLE_H
