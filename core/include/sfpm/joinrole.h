/*
 * Builds one text role out of several others: roleNames picks the roles, separator goes between
 * their texts, and computeValue() produces the result for one source row.
 */
#ifndef HXSFPM_JOINROLE_H
#define HXSFPM_JOINROLE_H

#include "sfpm/singlerole.h"

namespace hxsfpm {

class JoinRolePrivate;

// The texts of several roles, joined with a separator.
class MIVONLIVECORE_EXPORT JoinRole : public SingleRole
{
    Q_OBJECT
    Q_PROPERTY(QStringList roleNames READ roleNames WRITE setRoleNames NOTIFY roleNamesChanged)
    Q_PROPERTY(QString separator READ separator WRITE setSeparator NOTIFY separatorChanged)

public:
    explicit JoinRole(QObject *parent = nullptr);

    QStringList roleNames() const;
    void setRoleNames(const QStringList &roleNames);

    QString separator() const;
    void setSeparator(const QString &separator);

Q_SIGNALS:
    void roleNamesChanged();
    void separatorChanged();

protected:
    using SingleRole::computeValue;
    QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) override;

private:
    // Uses the inherited d_ptr, as this class declares none, so JoinRolePrivate must derive from
    // the private type which that pointer holds.
    Q_DECLARE_PRIVATE(JoinRole)
};

} // namespace hxsfpm

#endif // HXSFPM_JOINROLE_H
