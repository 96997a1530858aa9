/*
 * Filters rows by matching a role's text against a QRegExp pattern. Pattern, syntax and case
 * sensitivity are separate properties that together define the expression, and matches() applies
 * it to one source row.
 */
#ifndef HXSFPM_REGEXPFILTER_H
#define HXSFPM_REGEXPFILTER_H

#include "sfpm/rolefilter.h"

#include <QRegExp>

namespace hxsfpm {

class RegExpFilterPrivate;

class MIVONLIVECORE_EXPORT RegExpFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(PatternSyntax syntax READ syntax WRITE setSyntax NOTIFY syntaxChanged)
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY
                   caseSensitivityChanged)

public:
    // Each value equals its QRegExp counterpart, so a plain cast converts either way; a new entry
    // must keep to that.
    enum PatternSyntax {
        RegExp = QRegExp::RegExp,
        Wildcard = QRegExp::Wildcard,
        FixedString = QRegExp::FixedString,
        RegExp2 = QRegExp::RegExp2,
        WildcardUnix = QRegExp::WildcardUnix,
        W3CXmlSchema11 = QRegExp::W3CXmlSchema11
    };
    // Must follow the enum's definition; it puts the names into the meta-object, which lets them
    // be looked up as text.
    Q_ENUM(PatternSyntax)

    explicit RegExpFilter(QObject *parent = nullptr);

    QString pattern() const;
    void setPattern(const QString &pattern);

    PatternSyntax syntax() const;
    void setSyntax(PatternSyntax syntax);

    Qt::CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

    bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void patternChanged();
    void syntaxChanged();
    void caseSensitivityChanged();

private:
    Q_DECLARE_PRIVATE(RegExpFilter)
};

} // namespace hxsfpm

#endif // HXSFPM_REGEXPFILTER_H
