#ifndef HXSFPM_ANYOFFILTER_H
#define HXSFPM_ANYOFFILTER_H

#include "sfpm/filtercontainerfilter.h"

namespace hxsfpm {

// Accepts a row as soon as one enabled child accepts it; refuses everything
// while it has no enabled child.
class MIVONLIVECORE_EXPORT AnyOfFilter : public FilterContainerFilter
{
    Q_OBJECT

public:
    explicit AnyOfFilter(QObject *parent = nullptr);

    bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const override;
};

} // namespace hxsfpm

#endif // HXSFPM_ANYOFFILTER_H
