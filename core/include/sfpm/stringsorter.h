/*
 * Specialises RoleSorter for text: the inherited roleName picks the value, and four settings, each
 * with its own change signal, shape how compare() ranks two strings.
 */
#ifndef HXSFPM_STRINGSORTER_H
#define HXSFPM_STRINGSORTER_H

#include "sfpm/rolesorter.h"

#include <QLocale>

namespace hxsfpm {

class StringSorterPrivate;

// Orders rows by the collated text of one value.
class MIVONLIVECORE_EXPORT StringSorter : public RoleSorter
{
    Q_OBJECT
    Q_PROPERTY(Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY
                   caseSensitivityChanged)
    Q_PROPERTY(
        bool ignorePunctation READ ignorePunctation WRITE setIgnorePunctation NOTIFY ignorePunctationChanged)
    Q_PROPERTY(QLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(bool numericMode READ numericMode WRITE setNumericMode NOTIFY numericModeChanged)

public:
    explicit StringSorter(QObject *parent = nullptr);

    Qt::CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

    bool ignorePunctation() const;
    void setIgnorePunctation(bool ignorePunctation);

    QLocale locale() const;
    void setLocale(const QLocale &locale);

    bool numericMode() const;
    void setNumericMode(bool numericMode);

    // Replaces RoleSorter's comparison but keeps the contract of Sorter::compare(): negative, zero
    // or positive for the ascending order. The result must not depend on sortOrder, because
    // orderedCompare() negates it for the descending order and a second reversal here would cancel
    // that.
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void caseSensitivityChanged();
    void ignorePunctationChanged();
    void localeChanged();
    void numericModeChanged();

private:
    Q_DECLARE_PRIVATE(StringSorter)
};

} // namespace hxsfpm

#endif // HXSFPM_STRINGSORTER_H
