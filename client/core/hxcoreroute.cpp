#include "hxroutes.h"
#include "hxroutes_p.h"

#include "hxkerneladaptor.h"
#include "hxkerneladaptor_p.h"
#include "hxliveconfigadaptor.h"
#include "hxversion.h"

#include <hxsharedblock.h>
#include <hxwebservice.h>
#include <mvscheduler.h>

using namespace HxRoutesPrivate;

QObject *HxRoutes::coreBody()
{
    qDebug("olRouteCore");
    QElapsedTimer timer;
    timer.start();
    {
        const HxVersion version;
        qCInfo(lcMain, "pick@version=%s", version.version().toLocal8Bit().constData());
        qCInfo(lcMain, "pick@commitId=%s", version.commitId().toLocal8Bit().constData());
        qCInfo(lcMain, "pick@buildTime=%s", version.buildTime().toLocal8Bit().constData());
    }
    qCDebug(lcMain, "step 1: %lld", step(timer));
    // Frame blocks of an earlier run that was killed hold megabytes each
    // until the machine restarts.
    for (const char *kind : {"push_", "pull_", "video_"})
        HxReclaimSharedBlocks(QLatin1String(kind));
    if (!HxKernelAdaptor::initializeAdaptor())
        return nullptr;
    // A route process that crashed or was killed is started again by the
    // run; the push that the live core carried needs a word.
    MvScheduler::setRouteRestartHandler([](const QString &route, int) {
        if (route == QLatin1String("/liveCore") && HxLiveConfigAdaptor::instance())
            HxLiveConfigAdaptor::instance()->liveCoreRestarted();
    });
    qCDebug(lcMain, "step 2: %lld", step(timer));
    HxKernelAdaptor::instance()->call(
        QStringLiteral("/loginUi"), HxKernelAdaptorPrivate::forwardedArguments(MvScheduler::lastArguments()));
    qCInfo(lcMain, "pick@deviceId=%s", HxWebService::macAddress().toLocal8Bit().constData());
    return HxKernelAdaptor::instance();
}

