/*
 * Accepts rows whose role value, as text, contains a match of a pattern. Pattern, syntax and case
 * sensitivity are each kept twice, as a property value and inside the QRegExp that matches() uses,
 * so their setters update both before they emit a signal and invalidate the filter.
 */
#include "sfpm/regexpfilter.h"

#include "sfpm/rolefilter_p.h"

namespace hxsfpm {

class RegExpFilterPrivate : public RoleFilterPrivate
{
public:
    QRegExp regExp;
    QString pattern;
    RegExpFilter::PatternSyntax syntax = RegExpFilter::RegExp;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
};

RegExpFilter::RegExpFilter(QObject *parent)
    : RoleFilter(*new RegExpFilterPrivate, parent)
{
}

QString RegExpFilter::pattern() const
{
    Q_D(const RegExpFilter);
    return d->pattern;
}

void RegExpFilter::setPattern(const QString &pattern)
{
    Q_D(RegExpFilter);
    if (d->pattern == pattern)
        return;
    d->pattern = pattern;
    d->regExp.setPattern(pattern);
    emit patternChanged();
    notifyInvalidated();
}

RegExpFilter::PatternSyntax RegExpFilter::syntax() const
{
    Q_D(const RegExpFilter);
    return d->syntax;
}

void RegExpFilter::setSyntax(PatternSyntax syntax)
{
    Q_D(RegExpFilter);
    if (d->syntax == syntax)
        return;
    d->syntax = syntax;
    // The cast carries the number over, so the values of PatternSyntax must equal those of
    // QRegExp::PatternSyntax.
    d->regExp.setPatternSyntax(static_cast<QRegExp::PatternSyntax>(syntax));
    emit syntaxChanged();
    notifyInvalidated();
}

Qt::CaseSensitivity RegExpFilter::caseSensitivity() const
{
    Q_D(const RegExpFilter);
    return d->caseSensitivity;
}

void RegExpFilter::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    Q_D(RegExpFilter);
    if (d->caseSensitivity == caseSensitivity)
        return;
    d->caseSensitivity = caseSensitivity;
    d->regExp.setCaseSensitivity(caseSensitivity);
    emit caseSensitivityChanged();
    notifyInvalidated();
}

bool RegExpFilter::matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const RegExpFilter);
    const QString text = sourceValue(sourceIndex, proxyModel).toString();
    // indexIn() searches anywhere in the text: "ell" is found in "hello" at 1 and passes. With the
    // default syntax, a pattern must be anchored, as in "^ell$", to demand the whole text.
    return d->regExp.indexIn(text) != -1;
}

} // namespace hxsfpm
