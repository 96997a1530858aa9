#ifndef HXSFPM_FILTERCONTAINERFILTER_P_H
#define HXSFPM_FILTERCONTAINERFILTER_P_H

#include "sfpm/filter_p.h"
#include "sfpm/filtercontainerfilter.h"

namespace hxsfpm {

// The children live in the FilterContainer part; nothing else to keep.
class FilterContainerFilterPrivate : public FilterPrivate
{
};

} // namespace hxsfpm

#endif // HXSFPM_FILTERCONTAINERFILTER_P_H
