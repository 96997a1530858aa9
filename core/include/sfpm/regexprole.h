/*
 * Splits the text of one role into several roles: the pattern's named groups decide which names
 * exist, and computeValue() returns the part that belongs to the requested name.
 */
#ifndef HXSFPM_REGEXPROLE_H
#define HXSFPM_REGEXPROLE_H

#include "sfpm/proxyrole.h"

namespace hxsfpm {

class RegExpRolePrivate;

// One role for each named capture group of a pattern, matched against the
// text of a role.
class MIVONLIVECORE_EXPORT RegExpRole : public ProxyRole
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY
                   caseSensitivityChanged)

public:
    explicit RegExpRole(QObject *parent = nullptr);

    QString roleName() const;
    void setRoleName(const QString &roleName);

    QString pattern() const;
    void setPattern(const QString &pattern);

    Qt::CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

    // The names depend on the pattern: "(?<year>\d+)-(?<month>\d+)" gives "year" and "month". A
    // new pattern can therefore change the set of roles, the kind of change that ProxyRole's
    // namesAboutToBeChanged() and namesChanged() signals announce.
    QStringList providedNames() override;

Q_SIGNALS:
    void roleNameChanged();
    void patternChanged();
    void caseSensitivityChanged();

protected:
    // Takes the name because one object serves several roles.
    QVariant computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                          const QString &name) override;

private:
    Q_DECLARE_PRIVATE(RegExpRole)
};

} // namespace hxsfpm

#endif // HXSFPM_REGEXPROLE_H
