/*
 * A sorter starts enabled and ascending; the virtual destructor lets derived data be destroyed
 * through this base.
 */
#ifndef HXSFPM_SORTER_P_H
#define HXSFPM_SORTER_P_H

#include "sfpm/sorter.h"

namespace hxsfpm {

class SorterPrivate
{
public:
    virtual ~SorterPrivate() = default;

    bool enabled = true;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

} // namespace hxsfpm

#endif // HXSFPM_SORTER_P_H
