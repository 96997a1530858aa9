#ifndef HXSFPM_ROLESORTER_H
#define HXSFPM_ROLESORTER_H

#include "sfpm/sorter.h"

#include <QPair>
#include <QVariant>

namespace hxsfpm {

class RoleSorterPrivate;

// Orders rows by one value, read by role name or through a dotted path
// ("modelData.userName") into the properties of the object held in a role.
class MIVONLIVECORE_EXPORT RoleSorter : public Sorter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)

public:
    explicit RoleSorter(QObject *parent = nullptr);

    QString roleName() const;
    void setRoleName(const QString &roleName);

    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void roleNameChanged();

protected:
    RoleSorter(RoleSorterPrivate &dd, QObject *parent);

    QPair<QVariant, QVariant> sourceValues(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                           const HxSortFilterProxyModel &proxyModel) const;

private:
    Q_DECLARE_PRIVATE(RoleSorter)
};

} // namespace hxsfpm

#endif // HXSFPM_ROLESORTER_H
