#ifndef HXSFPM_ALLOFFILTER_H
#define HXSFPM_ALLOFFILTER_H

#include "sfpm/filtercontainerfilter.h"

namespace hxsfpm {

// Accepts a row when every child accepts it (a disabled child accepts).
class MIVONLIVECORE_EXPORT AllOfFilter : public FilterContainerFilter
{
    Q_OBJECT

public:
    explicit AllOfFilter(QObject *parent = nullptr);

    bool matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const override;
};

} // namespace hxsfpm

#endif // HXSFPM_ALLOFFILTER_H
