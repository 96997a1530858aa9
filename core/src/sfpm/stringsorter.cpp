/*
 * Sorts rows by the text of their role values, using a QCollator for the locale's rules. The
 * collator itself stores the settings, so getters and setters go straight to it. A setter that
 * changes something emits its own signal and then notifyInvalidated(), which asks for a new sort
 * if the sorter is enabled. compare() gives the ascending result; Sorter::orderedCompare()
 * reverses it when needed.
 */
#include "sfpm/stringsorter.h"

#include "sfpm/rolesorter_p.h"

#include <QCollator>

namespace hxsfpm {

namespace {

// The value's text, without a copy when it already is one.
const QString &textOf(const QVariant &value, QString &buffer)
{
    // The reference returned points into the variant or into buffer, so both must outlive its use.
    if (value.userType() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    buffer = value.toString();
    return buffer;
}

} // namespace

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

// With numeric mode on, runs of digits compare as numbers: "item2" comes before "item10", while
// character by character "item10" would come first.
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
    const QVariant *left = nullptr;
    const QVariant *right = nullptr;
    d->values(sourceLeft, sourceRight, proxyModel, left, right);
    // Each side needs its own buffer, as both texts are in use at once: with a shared one, the
    // numbers 10 and 9 would both refer to the same text and compare equal.
    QString leftBuffer;
    QString rightBuffer;
    return d->collator.compare(textOf(*left, leftBuffer), textOf(*right, rightBuffer));
}

} // namespace hxsfpm
