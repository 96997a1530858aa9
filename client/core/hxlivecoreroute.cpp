/*
 * Attaches to the kernel replica, passes its identity on, then creates the live kernel.
 */
#include "hxroutes.h"
#include "hxroutes_p.h"

#include "hxkernelreplica.h"
#include "hxlivekernel.h"

using namespace HxRoutesPrivate;

QObject *HxRoutes::liveCoreBody()
{
    if (!HxKernelReplica::initializeReplica(0x72))
        return nullptr;
    passIdentityToWebService();
    return new HxLiveKernel;
}

