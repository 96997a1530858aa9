#include "sfpm/stringsorter.h"

#include "sfpm/rolesorter_p.h"

#include <QCollator>

namespace hxsfpm {

class StringSorterPrivate : public RoleSorterPrivate
{
public:
    QCollator collator; // of the default locale at construction
};

StringSorter::StringSorter(QObject *parent)
    : RoleSorter(*new StringSorterPrivate, parent)
{
}

Qt::CaseSensitivity StringSorter::caseSensitivity() const
{
    Q_D(const StringSorter);
    return d->collator.caseSensitivity();
}

void StringSorter::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    Q_D(StringSorter);
    if (d->collator.caseSensitivity() == caseSensitivity)
        return;
    d->collator.setCaseSensitivity(caseSensitivity);
    emit caseSensitivityChanged();
    notifyInvalidated();
}

bool StringSorter::ignorePunctation() const
{
    Q_D(const StringSorter);
    return d->collator.ignorePunctuation();
}

void StringSorter::setIgnorePunctation(bool ignorePunctation)
{
    Q_D(StringSorter);
    if (d->collator.ignorePunctuation() == ignorePunctation)
        return;
    d->collator.setIgnorePunctuation(ignorePunctation);
    emit ignorePunctationChanged();
    notifyInvalidated();
}

QLocale StringSorter::locale() const
{
    Q_D(const StringSorter);
    return d->collator.locale();
}

void StringSorter::setLocale(const QLocale &locale)
{
    Q_D(StringSorter);
    if (d->collator.locale() == locale)
        return;
    d->collator.setLocale(locale);
    emit localeChanged();
    notifyInvalidated();
}

bool StringSorter::numericMode() const
{
    Q_D(const StringSorter);
    return d->collator.numericMode();
}

void StringSorter::setNumericMode(bool numericMode)
{
    Q_D(StringSorter);
    if (d->collator.numericMode() == numericMode)
        return;
    d->collator.setNumericMode(numericMode);
    emit numericModeChanged();
    notifyInvalidated();
}

int StringSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                          const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const StringSorter);
    const QPair<QVariant, QVariant> values = sourceValues(sourceLeft, sourceRight, proxyModel);
    return d->collator.compare(values.first.toString(), values.second.toString());
}

} // namespace hxsfpm
