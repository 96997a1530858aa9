/*
 * Filters rows by whether a role's value lies between two bounds. Each bound and each inclusive
 * flag is a property of its own with its own change signal, and matches() makes the test for one
 * source row.
 */
#ifndef HXSFPM_RANGEFILTER_H
#define HXSFPM_RANGEFILTER_H

#include "sfpm/rolefilter.h"

#include <QVariant>

namespace hxsfpm {

class RangeFilterPrivate;

class MIVONLIVECORE_EXPORT RangeFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant minimumValue READ minimumValue WRITE setMinimumValue NOTIFY minimumValueChanged)
    Q_PROPERTY(
        bool minimumInclusive READ minimumInclusive WRITE setMinimumInclusive NOTIFY minimumInclusiveChanged)
    Q_PROPERTY(QVariant maximumValue READ maximumValue WRITE setMaximumValue NOTIFY maximumValueChanged)
    Q_PROPERTY(
        bool maximumInclusive READ maximumInclusive WRITE setMaximumInclusive NOTIFY maximumInclusiveChanged)

public:
    explicit RangeFilter(QObject *parent = nullptr);

    QVariant minimumValue() const;
    // A QVariant can hold a number, a text or a date, and its default, invalid state is distinct
    // from a bound of 0.
    void setMinimumValue(const QVariant &minimumValue);
    bool minimumInclusive() const;
    // Matters only for a value equal to the bound: with a minimum of 10, the value 10 passes when
    // this is true and is refused when it is false.
    void setMinimumInclusive(bool minimumInclusive);

    QVariant maximumValue() const;
    void setMaximumValue(const QVariant &maximumValue);
    bool maximumInclusive() const;
    void setMaximumInclusive(bool maximumInclusive);

    bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void minimumValueChanged();
    void minimumInclusiveChanged();
    void maximumValueChanged();
    void maximumInclusiveChanged();

private:
    Q_DECLARE_PRIVATE(RangeFilter)
};

} // namespace hxsfpm

#endif // HXSFPM_RANGEFILTER_H
