#ifndef HXSFPM_PROXYROLE_P_H
#define HXSFPM_PROXYROLE_P_H

#include "sfpm/proxyrole.h"

#include <QMutex>

namespace hxsfpm {

class ProxyRolePrivate
{
public:
    virtual ~ProxyRolePrivate() = default;

    // Taken without waiting around every computation, so that a role that
    // reaches its own value gets an invalid one instead of recursing.
    QMutex mutex;
};

} // namespace hxsfpm

#endif // HXSFPM_PROXYROLE_P_H
