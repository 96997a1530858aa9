/*
 * Accepts rows whose role value lies between two optional bounds, each of which can include or
 * exclude its own value. matches() gets the value through the base class's sourceValue(), so
 * dotted names work too, and orders it with compareVariants(). A setter that changes something
 * emits its own signal first and then invalidates the filter.
 */
#include "sfpm/rangefilter.h"

#include "sfpm/rolefilter_p.h"

namespace hxsfpm {

class RangeFilterPrivate : public RoleFilterPrivate
{
public:
    // An invalid QVariant, the initial state, means no bound on that side.
    QVariant minimumValue;
    bool minimumInclusive = true;
    QVariant maximumValue;
    bool maximumInclusive = true;
};

RangeFilter::RangeFilter(QObject *parent)
    : RoleFilter(*new RangeFilterPrivate, parent)
{
}

QVariant RangeFilter::minimumValue() const
{
    Q_D(const RangeFilter);
    return d->minimumValue;
}

void RangeFilter::setMinimumValue(const QVariant &minimumValue)
{
    Q_D(RangeFilter);
    if (d->minimumValue == minimumValue)
        return;
    d->minimumValue = minimumValue;
    emit minimumValueChanged();
    notifyInvalidated();
}

bool RangeFilter::minimumInclusive() const
{
    Q_D(const RangeFilter);
    return d->minimumInclusive;
}

void RangeFilter::setMinimumInclusive(bool minimumInclusive)
{
    Q_D(RangeFilter);
    if (d->minimumInclusive == minimumInclusive)
        return;
    d->minimumInclusive = minimumInclusive;
    emit minimumInclusiveChanged();
    notifyInvalidated();
}

QVariant RangeFilter::maximumValue() const
{
    Q_D(const RangeFilter);
    return d->maximumValue;
}

void RangeFilter::setMaximumValue(const QVariant &maximumValue)
{
    Q_D(RangeFilter);
    if (d->maximumValue == maximumValue)
        return;
    d->maximumValue = maximumValue;
    emit maximumValueChanged();
    notifyInvalidated();
}

bool RangeFilter::maximumInclusive() const
{
    Q_D(const RangeFilter);
    return d->maximumInclusive;
}

void RangeFilter::setMaximumInclusive(bool maximumInclusive)
{
    Q_D(RangeFilter);
    if (d->maximumInclusive == maximumInclusive)
        return;
    d->maximumInclusive = maximumInclusive;
    emit maximumInclusiveChanged();
    notifyInvalidated();
}

bool RangeFilter::matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const RangeFilter);
    const QVariant value = sourceValue(sourceIndex, proxyModel);
    if (d->minimumValue.isValid()) {
        const int order = compareVariants(value, d->minimumValue);
        // An order of 0 is a value equal to the bound: with a minimum of 5, the value 5 passes if
        // inclusive (0 < 0 is false) and fails if exclusive (0 <= 0 is true).
        if (d->minimumInclusive ? order < 0 : order <= 0)
            return false;
    }
    if (d->maximumValue.isValid()) {
        const int order = compareVariants(value, d->maximumValue);
        // The mirror case: with an exclusive maximum of 10, the value 9 gives a negative order and
        // passes, while 10 gives 0 and fails.
        if (d->maximumInclusive ? order > 0 : order >= 0)
            return false;
    }
    return true;
}

} // namespace hxsfpm
