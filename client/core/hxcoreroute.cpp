#include "hxroutes.h"
#include "hxroutes_p.h"

#include "hxkerneladaptor.h"
#include "hxkerneladaptor_p.h"
#include "hxliveconfigadaptor.h"
#include "hxplayerinterfaces_p.h"
#include "hxversion.h"

#include <hxwebservice.h>
#include <mvscheduler.h>

#include <QCoreApplication>
#include <QThread>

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
    // which the dynamic loader takes a good while to load. It loads on a
    // thread of its own once the login process is on its way (the login uses
    // no player), so that the core answers the login's replica meanwhile; the
    // sources are made here, on the core's thread. Nothing asks for a player
    // before the sign-in starts the ready window and the live core.
    using Players = void (*)(HxPlayerSourceMakers *);
    QThread *loader = QThread::create([] {
        const auto players = reinterpret_cast<Players>(resolveInModule("MivonLiveTVPlayers", "hxPlayers"));
        if (!players)
            return;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [players] {
            HxPlayerSourceMakers makers {};
            players(&makers);
            HxKernelAdaptorPrivate::enablePlayerSourcesOf(makers);
        });
    });
    loader->setParent(HxKernelAdaptor::instance());
    QObject::connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    // A core that ends at once lets the loading end first.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, loader,
                     [loader] { loader->wait(); });
    loader->start();
    return HxKernelAdaptor::instance();
}

