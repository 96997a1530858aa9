/*
 * Builds the ready process: it attaches to the kernel replica, registers the QML types, loads the
 * main window and returns the engine that owns it. The order matters, because the identity is read
 * from the replica and the QML file can import only what is registered before the load. A failed
 * attach or an empty load returns null.
 */
#include "hxroutes.h"
#include "hxroutes_p.h"

#include "hxactiveuser.h"
#include "hxaudioplayerreplica.h"
#include "hxclouddisk.h"
#include "hxcloudfileinfo.h"
#include "hxfieldeffectreplica.h"
#include "hxkernelreplica.h"
#include "hxliveconfig.h"
#include "hxliveconfigreplica.h"
#include "hxmasteruser.h"
#include "hxmemorymonitor.h"
#include "hxminiappitem.h"
#include "hxoperation.h"
#include "hxreadyinfo.h"
#include "hxvideoplayerreplica.h"
#include "hxwhitingconfig.h"

#include <hxqttranslations.h>
#include <mvscheduler.h>

#include <QCoreApplication>
#include <QQmlContext>
#include <QTimer>
#include <QtQml>
#include <QtWebEngine/qtwebengineglobal.h>

using namespace HxRoutesPrivate;

// The replica factories run when QML first asks for the singleton, so a replica need not exist yet
// at this point. The uncreatable types can be named in QML, for enums and property types, but an
// attempt to instantiate one fails with the "internal" text.
void HxRoutes::registerReadyTypes()
{
    registerCommonTypes();
    registerReplica<HxLiveConfigReplica>("HxLiveConfigReplica");
    registerReplica<HxAudioPlayerReplica>("HxAudioPlayerReplica");
    registerReplica<HxFieldEffectReplica>("HxFieldEffectReplica");
    registerReplica<HxVideoPlayerReplica>("HxVideoPlayerReplica");
    const QString internal = QStringLiteral("Internal Element.");
    qmlRegisterUncreatableType<HxReadyInfo>(TeacherModule, 1, 0, "HxReadyInfo", internal);
    qmlRegisterUncreatableType<HxCloudDisk>(TeacherModule, 1, 0, "HxCloudDisk", internal);
    qmlRegisterUncreatableType<HxCloudFileInfo>(TeacherModule, 1, 0, "HxCloudFileInfo", internal);
    qmlRegisterUncreatableType<HxOperation>(TeacherModule, 1, 0, "HxOperation", internal);
    qmlRegisterUncreatableType<HxMasterUser>(TeacherModule, 1, 0, "HxMasterUser", internal);
    qmlRegisterUncreatableType<HxActiveUser>(TeacherModule, 1, 0, "HxActiveUser", internal);
    qmlRegisterUncreatableType<HxLiveConfig>(TeacherModule, 1, 0, "HxLiveConfig", internal);
    qmlRegisterUncreatableType<HxWhitingConfig>(TeacherModule, 1, 0, "HxWhitingConfig", internal);
    qmlRegisterUncreatableType<HxMiniAppItem>(TeacherModule, 1, 0, "HxMiniAppItem", internal);
}

QObject *HxRoutes::readyBody()
{
    QElapsedTimer timer;
    timer.start();
    if (!HxKernelReplica::initializeReplica(0x73))
        return nullptr;
    qCDebug(lcMain, "/ready step 1: %lld", step(timer));
    passIdentityToWebService();
    setApplicationFont();
    installTranslations();
    hxInstallQtTranslations();
    // Runs from the event loop a second later, so loading the window does not wait for it.
    QTimer::singleShot(1000, QCoreApplication::instance(), [] { QtWebEngine::initialize(); });
    registerReadyTypes();
    qCDebug(lcMain, "/ready step 2: %lld", step(timer));
    qCDebug(lcMain, "/ready step 3: %lld", step(timer));
    auto *engine = new QQmlApplicationEngine;
    auto *monitor = new HxMemoryMonitor(engine);
    // The monitor is both parent and timer context: deleting the engine after a failed load
    // deletes the monitor too, and the pending start is then dropped.
    QTimer::singleShot(5000, monitor, &HxMemoryMonitor::start);
    // Set before the load, so that bindings evaluated while the window is created already find
    // "Monitor".
    engine->rootContext()->setContextProperty(QStringLiteral("Monitor"), monitor);
    loadEngine("qrc:/HxReadyWindow.qml", engine);
    if (engine->rootObjects().isEmpty()) {
        qCCritical(lcMain, "engine load error.");
        delete engine;
        HxKernelReplica::instance()->quit();
        return nullptr;
    }
    qCDebug(lcMain, "/ready step 4: %lld", step(timer));
    // Reached once the window has loaded; a failed load returns earlier and leaves "/loginUi"
    // alone.
    MvScheduler::quit(QStringLiteral("/loginUi"));
    MvScheduler::setActivationHandler(bringWindowsForward);
    return engine;
}

