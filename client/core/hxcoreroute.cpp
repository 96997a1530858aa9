#include "hxroutes.h"
#include "hxroutes_p.h"

#include "hxkerneladaptor.h"
#include "hxkerneladaptor_p.h"
#include "hxliveconfigadaptor.h"
#include "hxplayerinterfaces_p.h"
#include "hxversion.h"

#include <hxwebservice.h>
#include <mvscheduler.h>

using namespace HxRoutesPrivate;

QObject *HxRoutes::core()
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
    // The players' sources and the reclaim of stale frame blocks bring the
    // media library, FFmpeg with it: they come from a module of their own,
    // loaded once the login process is on its way, which starts without them.
    // Nothing asks for a player before the sign-in starts the ready window and
    // the live core.
    using Players = void (*)(HxPlayerSourceMakers *);
    if (auto players = reinterpret_cast<Players>(resolveInModule("MivonLiveTVPlayers", "hxPlayers"))) {
        HxPlayerSourceMakers makers {};
        players(&makers);
        HxKernelAdaptorPrivate::enablePlayerSourcesOf(makers);
    }
    return HxKernelAdaptor::instance();
}

