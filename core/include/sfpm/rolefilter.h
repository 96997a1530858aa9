#ifndef HXSFPM_ROLEFILTER_H
#define HXSFPM_ROLEFILTER_H

#include "sfpm/filter.h"

namespace hxsfpm {

class RoleFilterPrivate;

// A filter on one value of the row. The role name may be a dotted path
// ("modelData.userName") into the properties of the object held in a role.
class MIVONLIVECORE_EXPORT RoleFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)

public:
    QString roleName() const;
    void setRoleName(const QString &roleName);

Q_SIGNALS:
    void roleNameChanged();

protected:
    RoleFilter(RoleFilterPrivate &dd, QObject *parent);

    QVariant sourceValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const;

private:
    Q_DECLARE_PRIVATE(RoleFilter)
};

} // namespace hxsfpm

#endif // HXSFPM_ROLEFILTER_H
