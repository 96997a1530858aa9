/*
 * Accepts rows whose role value equals a given value. Setting a different value emits
 * valueChanged() before notifyInvalidated().
 */
#include "sfpm/valuefilter.h"

#include "sfpm/rolefilter_p.h"

namespace hxsfpm {

class ValueFilterPrivate : public RoleFilterPrivate
{
public:
    QVariant value;
};

ValueFilter::ValueFilter(QObject *parent)
    : RoleFilter(*new ValueFilterPrivate, parent)
{
}

QVariant ValueFilter::value() const
{
    Q_D(const ValueFilter);
    return d->value;
}

void ValueFilter::setValue(const QVariant &value)
{
    Q_D(ValueFilter);
    if (d->value == value)
        return;
    d->value = value;
    emit valueChanged();
    notifyInvalidated();
}

bool ValueFilter::matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const ValueFilter);
    // An invalid QVariant, the state before a value is set, matches every row, and the source
    // value is then not even read.
    return !d->value.isValid() || d->value == sourceValue(sourceIndex, proxyModel);
}

} // namespace hxsfpm
