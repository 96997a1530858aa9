/*
 * Holds a role filter's name twice, whole and split; setRoleName() keeps the two in step.
 */
#ifndef HXSFPM_ROLEFILTER_P_H
#define HXSFPM_ROLEFILTER_P_H

#include "sfpm/filter_p.h"
#include "sfpm/rolefilter.h"
#include "sfpm/rolepath_p.h"

namespace hxsfpm {

class RoleFilterPrivate : public FilterPrivate
{
public:
    QString roleName;
    RolePath rolePath;
};

} // namespace hxsfpm

#endif // HXSFPM_ROLEFILTER_P_H
