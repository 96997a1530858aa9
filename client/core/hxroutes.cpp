#include "hxroutes.h"

#include "hxactiveuser.h"
#include "hxaudioplayerreplica.h"
#include "hxclouddisk.h"
#include "hxcloudfileinfo.h"
#include "hxfieldeffectreplica.h"
#include "hxhistorypassword.h"
#include "hxkerneladaptor.h"
#include "hxkerneladaptor_p.h"
#include "hxkernelreplica.h"
#include "hxliveconfig.h"
#include "hxliveconfigadaptor.h"
#include "hxliveconfigreplica.h"
#include "hxlivekernel.h"
#include "hxminiappitem.h"
#include "hxoperation.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"
#include "hxmemorymonitor.h"
#include "hxuploadlogmanager.h"
#include "hxversion.h"
#include "hxvideoplayerreplica.h"
#include "hxwhitingconfig.h"

#include <hxqttranslations.h>
#include <hxsharedblock.h>

#include <hxwebservice.h>
#include <mvscheduler.h>
#include <mvstandardpaths.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QWindow>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>
#include <QTranslator>
#include <QtQml>
#include <QtWebEngine/qtwebengineglobal.h>

Q_LOGGING_CATEGORY(lcMain, "Mv.Main")

namespace {

const char TeacherModule[] = "HxQuick.Teacher";

// Milliseconds since the last step; the timer starts again.
qint64 step(QElapsedTimer &timer)
{
    return timer.restart();
}

// A replica lives as long as its process's node, not as long as the engine
// that first asks for it: an engine takes over the singletons it is handed
// and deletes them when it closes, unless they are marked as C++'s own.
template<typename Replica> void registerReplica(const char *name)
{
    qmlRegisterSingletonType<Replica>(TeacherModule, 1, 0, name, [](QQmlEngine *, QJSEngine *) -> QObject * {
        Replica *replica = Replica::instance();
        if (replica)
            QQmlEngine::setObjectOwnership(replica, QQmlEngine::CppOwnership);
        return replica;
    });
}

} // namespace

void HxRoutes::registerCommonTypes()
{
    qmlRegisterSingletonType<HxTeacherKernel>(
        TeacherModule, 1, 0, "HxKernel",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxTeacherKernel; });
    qmlRegisterSingletonType<HxVersion>(TeacherModule, 1, 0, "HxVersion",
                                        [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxVersion; });
    registerReplica<HxKernelReplica>("HxKernelReplica");
    // The login window lists the pass code history too.
    qmlRegisterUncreatableType<HxHistoryPassword>(TeacherModule, 1, 0, "HxHistoryPassword",
                                                  QStringLiteral("Internal Element."));
}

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

namespace {

void setApplicationFont()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    QApplication::setFont(font);
}

void passIdentityToWebService()
{
    HxKernelReplica *kernel = HxKernelReplica::instance();
    HxWebService::instance()->setUserid(kernel->userid());
    HxWebService::instance()->setAccessToken(kernel->accessToken());
}

// The teacher started the program again while it runs: the windows of this
// process come to the front.
void bringWindowsForward()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        if (window->windowState() & Qt::WindowMinimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

QQmlApplicationEngine *loadEngine(const char *url, QQmlApplicationEngine *engine = new QQmlApplicationEngine)
{
    engine->addImportPath(QDir::cleanPath(MvStandardPaths::rootPath(QStringLiteral("../imports"))));
    engine->load(QUrl(QLatin1String(url)));
    return engine;
}

} // namespace

int HxRoutes::installTranslations(const QString &folder)
{
    if (!QCoreApplication::instance())
        return 0;
    int installed = 0;
    const QStringList names
        = QDir(folder).entryList({QStringLiteral("*.qm"), QStringLiteral("ReRaduVivuzu_da.ru")}, QDir::Files);
    for (const QString &name : names) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(folder + QLatin1Char('/') + name)) {
            QCoreApplication::installTranslator(translator);
            ++installed;
        }
    }
    return installed;
}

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

QObject *HxRoutes::login()
{
    QElapsedTimer timer;
    timer.start();
    if (!HxKernelReplica::initializeReplica(0))
        return nullptr;
    qCDebug(lcMain, "/login step 1: %lld", step(timer));
    setApplicationFont();
    installTranslations();
    hxInstallQtTranslations();
    registerCommonTypes();
    qCDebug(lcMain, "/login step 2: %lld", step(timer));
    QQmlApplicationEngine *engine = loadEngine("qrc:/HxLoginWindow.qml");
    if (engine->rootObjects().isEmpty()) {
        qCCritical(lcMain, "engine load error.");
        delete engine;
        return nullptr;
    }
    qCDebug(lcMain, "/login step 3: %lld", step(timer));
    MvScheduler::setActivationHandler(bringWindowsForward);
    return engine;
}

QObject *HxRoutes::ready()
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
    QTimer::singleShot(1000, QCoreApplication::instance(), [] { QtWebEngine::initialize(); });
    registerReadyTypes();
    qCDebug(lcMain, "/ready step 2: %lld", step(timer));
    qCDebug(lcMain, "/ready step 3: %lld", step(timer));
    auto *engine = new QQmlApplicationEngine;
    auto *monitor = new HxMemoryMonitor(engine);
    QTimer::singleShot(5000, monitor, &HxMemoryMonitor::start);
    engine->rootContext()->setContextProperty(QStringLiteral("Monitor"), monitor);
    loadEngine("qrc:/HxReadyWindow.qml", engine);
    if (engine->rootObjects().isEmpty()) {
        qCCritical(lcMain, "engine load error.");
        delete engine;
        HxKernelReplica::instance()->quit();
        return nullptr;
    }
    qCDebug(lcMain, "/ready step 4: %lld", step(timer));
    MvScheduler::quit(QStringLiteral("/loginUi"));
    MvScheduler::setActivationHandler(bringWindowsForward);
    return engine;
}

QObject *HxRoutes::liveCore()
{
    if (!HxKernelReplica::initializeReplica(0x72))
        return nullptr;
    passIdentityToWebService();
    return new HxLiveKernel;
}

QObject *HxRoutes::cleanup()
{
    if (QFile::exists(MvStandardPaths::rootPath(QStringLiteral("DeveloperMode.ini")))) {
        QCoreApplication::quit();
        return nullptr;
    }
    return new HxUploadLogManager;
}
