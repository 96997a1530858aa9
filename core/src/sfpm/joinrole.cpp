/*
 * Builds one text from several roles of a source row. Changing the name list or the separator
 * announces that computed values are out of date, and computeValue() reads the roles afresh on
 * each call.
 */
#include "sfpm/joinrole.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/singlerole_p.h"

namespace hxsfpm {

class JoinRolePrivate : public SingleRolePrivate
{
public:
    QStringList roleNames;
    QString separator = QStringLiteral(" ");
};

JoinRole::JoinRole(QObject *parent)
    : SingleRole(*new JoinRolePrivate, parent)
{
}

QStringList JoinRole::roleNames() const
{
    Q_D(const JoinRole);
    return d->roleNames;
}

void JoinRole::setRoleNames(const QStringList &roleNames)
{
    Q_D(JoinRole);
    if (d->roleNames == roleNames)
        return;
    d->roleNames = roleNames;
    emit roleNamesChanged();
    notifyInvalidated();
}

QString JoinRole::separator() const
{
    Q_D(const JoinRole);
    return d->separator;
}

void JoinRole::setSeparator(const QString &separator)
{
    Q_D(JoinRole);
    if (d->separator == separator)
        return;
    d->separator = separator;
    emit separatorChanged();
    notifyInvalidated();
}

QVariant JoinRole::computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel)
{
    Q_D(const JoinRole);
    QStringList texts;
    texts.reserve(d->roleNames.size());
    // A value with empty text still adds an entry, so its separators stay: "a", "" and "c" joined
    // with "-" give "a--c". An empty name list gives an empty string.
    for (const QString &roleName : qAsConst(d->roleNames))
        texts.append(proxyModel.sourceData(sourceIndex, roleName).toString());
    return texts.join(d->separator);
}

} // namespace hxsfpm
