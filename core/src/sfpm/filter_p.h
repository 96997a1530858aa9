/*
 * Shared filter state; subclasses add their own by deriving from this private class.
 */
#ifndef HXSFPM_FILTER_P_H
#define HXSFPM_FILTER_P_H

#include "sfpm/filter.h"

namespace hxsfpm {

class FilterPrivate
{
public:
    virtual ~FilterPrivate() = default;

    bool enabled = true;
    bool inverted = false;
};

} // namespace hxsfpm

#endif // HXSFPM_FILTER_P_H
