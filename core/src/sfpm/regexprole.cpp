/*
 * Offers the named capture groups of a regular expression as roles. providedNames() takes the
 * names from the pattern, and computeValue() matches the text of one source role and returns the
 * group that was asked for. A new pattern can therefore change the set of roles as well as their
 * values.
 */
#include "sfpm/regexprole.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/proxyrole_p.h"

#include <QRegularExpression>

namespace hxsfpm {

class RegExpRolePrivate : public ProxyRolePrivate
{
public:
    QString roleName;
    QRegularExpression regularExpression;
};

RegExpRole::RegExpRole(QObject *parent)
    : ProxyRole(*new RegExpRolePrivate, parent)
{
}

QString RegExpRole::roleName() const
{
    Q_D(const RegExpRole);
    return d->roleName;
}

void RegExpRole::setRoleName(const QString &roleName)
{
    Q_D(RegExpRole);
    if (d->roleName == roleName)
        return;
    d->roleName = roleName;
    emit roleNameChanged();
}

QString RegExpRole::pattern() const
{
    Q_D(const RegExpRole);
    return d->regularExpression.pattern();
}

void RegExpRole::setPattern(const QString &pattern)
{
    Q_D(RegExpRole);
    if (d->regularExpression.pattern() == pattern)
        return;
    // Sent while the old pattern is still in place, so that a receiver can still ask for the old
    // names; namesChanged() follows once the new ones are available.
    emit namesAboutToBeChanged();
    d->regularExpression.setPattern(pattern);
    emit invalidated();
    emit patternChanged();
    emit namesChanged();
}

Qt::CaseSensitivity RegExpRole::caseSensitivity() const
{
    Q_D(const RegExpRole);
    return d->regularExpression.patternOptions() & QRegularExpression::CaseInsensitiveOption
        ? Qt::CaseInsensitive
        : Qt::CaseSensitive;
}

void RegExpRole::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    Q_D(RegExpRole);
    if (this->caseSensitivity() == caseSensitivity)
        return;
    QRegularExpression::PatternOptions options = d->regularExpression.patternOptions();
    // The two settings differ here, so toggling the flag gives the requested one and leaves the
    // other options alone.
    options ^= QRegularExpression::CaseInsensitiveOption;
    d->regularExpression.setPatternOptions(options);
    emit caseSensitivityChanged();
}

QStringList RegExpRole::providedNames()
{
    Q_D(const RegExpRole);
    QStringList names = d->regularExpression.namedCaptureGroups();
    // namedCaptureGroups() has an empty entry for the whole match and for each unnamed group:
    // "(?<year>\d+)-(\d+)" gives "", "year" and "", of which "year" remains.
    names.removeAll(QString());
    return names;
}

QVariant RegExpRole::computeValue(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel,
                                  const QString &name)
{
    Q_D(const RegExpRole);
    const QString text = proxyModel.sourceData(sourceIndex, d->roleName).toString();
    const QRegularExpressionMatch match = d->regularExpression.match(text);
    if (!match.hasMatch())
        return QVariant();
    // A group that took no part in the match yields an empty string, whereas a text without a
    // match yields an invalid value.
    return match.captured(name);
}

} // namespace hxsfpm
