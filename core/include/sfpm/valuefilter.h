/*
 * Gives RoleFilter a QVariant to test a row against: the inherited roleName selects what is read
 * from the row, value is the other operand, and matches() returns the verdict.
 */
#ifndef HXSFPM_VALUEFILTER_H
#define HXSFPM_VALUEFILTER_H

#include "sfpm/rolefilter.h"

#include <QVariant>

namespace hxsfpm {

class ValueFilterPrivate;

class MIVONLIVECORE_EXPORT ValueFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit ValueFilter(QObject *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);

    bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const override;

Q_SIGNALS:
    void valueChanged();

private:
    Q_DECLARE_PRIVATE(ValueFilter)
};

} // namespace hxsfpm

#endif // HXSFPM_VALUEFILTER_H
