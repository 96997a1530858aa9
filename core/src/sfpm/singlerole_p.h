/*
 * Adds one name string to ProxyRolePrivate, as the base that SwitchRolePrivate extends in turn.
 */
#ifndef HXSFPM_SINGLEROLE_P_H
#define HXSFPM_SINGLEROLE_P_H

#include "sfpm/proxyrole_p.h"
#include "sfpm/singlerole.h"

namespace hxsfpm {

class SingleRolePrivate : public ProxyRolePrivate
{
public:
    QString name;
};

} // namespace hxsfpm

#endif // HXSFPM_SINGLEROLE_P_H
