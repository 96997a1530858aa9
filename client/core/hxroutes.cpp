/*
 * Carries the login and cleanup routes, the helpers that the route bodies share, and the loader
 * for routes kept in modules. A route attaches its kernel replica first, then sets font,
 * translations and QML types, and loads its window last, since QML reads those while it is
 * created. The ready and live-core routes do none of this here: they resolve "hxRouteBody" in
 * their module and return what it returns.
 */
#include "hxroutes.h"
#include "hxroutes_p.h"

#include "hxhistorypassword.h"
#include "hxkernelreplica.h"
#include "hxteacherkernel.h"
#include "hxuploadlogmanager.h"
#include "hxversion.h"

#include <hxqttranslations.h>
#include <hxwebservice.h>
#include <mvscheduler.h>
#include <mvstandardpaths.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLibrary>
#include <QTranslator>
#include <QWindow>
#include <QtQml>

Q_LOGGING_CATEGORY(lcMain, "Mv.Main")

using namespace HxRoutesPrivate;

// A const array at namespace scope is private to its source file by default; the extern
// declaration in hxroutes_p.h is what lets the route modules share this one.
const char HxRoutesPrivate::TeacherModule[] = "HxQuick.Teacher";

void HxRoutes::registerCommonTypes()
{
    // These factories make a new object per engine, and the engine owns and deletes it. Replicas
    // go through registerReplica() instead, which keeps them out of the engine's ownership.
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

void HxRoutesPrivate::setApplicationFont()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    QApplication::setFont(font);
}

// Needs a replica that initializeReplica() has set up, since the instance is used without a null
// check. The values are copied once; a later change in the kernel does not arrive through here.
void HxRoutesPrivate::passIdentityToWebService()
{
    HxKernelReplica *kernel = HxKernelReplica::instance();
    HxWebService::instance()->setUserid(kernel->userid());
    HxWebService::instance()->setAccessToken(kernel->accessToken());
}

void HxRoutesPrivate::bringWindowsForward()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // A minimized window still counts as visible in Qt, so this skips hidden windows and lets
        // minimized ones reach the restore below.
        if (!window->isVisible())
            continue;
        if (window->windowState() & Qt::WindowMinimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

// The engine comes back whether or not the load worked; callers find a failure by testing
// rootObjects() for empty.
QQmlApplicationEngine *HxRoutesPrivate::loadEngine(const char *url, QQmlApplicationEngine *engine)
{
    // The import path has to be known before load(), which resolves the imports. cleanPath() folds
    // "..": "/a/b/../imports" becomes "/a/imports".
    engine->addImportPath(QDir::cleanPath(MvStandardPaths::rootPath(QStringLiteral("../imports"))));
    engine->load(QUrl(QLatin1String(url)));
    return engine;
}


int HxRoutes::installTranslations(const QString &folder)
{
    // Translators are installed on the application object, so without one there is nothing to do.
    if (!QCoreApplication::instance())
        return 0;
    int installed = 0;
    // The list is sorted by name, and Qt asks the translator installed last first: if a.qm and
    // b.qm both translate a text, b.qm wins.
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
    // QML errors do not throw; a file that fails to load just leaves no root object.
    if (engine->rootObjects().isEmpty()) {
        qCCritical(lcMain, "engine load error.");
        delete engine;
        return nullptr;
    }
    qCDebug(lcMain, "/login step 3: %lld", step(timer));
    MvScheduler::setActivationHandler(bringWindowsForward);
    return engine;
}

// Maps "MivonLiveTVRouteReady" to "libMivonLiveTVRouteReady.so" in the program's folder. resolve()
// loads the library when needed, and destroying the QLibrary does not unload it, so the returned
// pointer outlives this function.
QFunctionPointer HxRoutesPrivate::resolveInModule(const char *module, const char *entry)
{
    // The module stays loaded: what it makes lives until the process ends.
    QLibrary library(QCoreApplication::applicationDirPath() + QLatin1String("/lib") + QLatin1String(module)
                     + QLatin1String(".so"));
    QFunctionPointer function = library.resolve(entry);
    if (!function)
        qCCritical(lcMain, "module %s: %s", module, qPrintable(library.errorString()));
    return function;
}

namespace {

// Runs the body of a route that lives in a module of its own beside the
// program, which only that route's process loads.
QObject *runModule(const char *module)
{
    using Body = QObject *(*)();
    // The cast is unchecked: it has to match the signature of hxRouteBody() in the module. A
    // missing module or entry becomes a null route object.
    auto body = reinterpret_cast<Body>(resolveInModule(module, "hxRouteBody"));
    return body ? body() : nullptr;
}

} // namespace

QObject *HxRoutes::ready()
{
    return runModule("MivonLiveTVRouteReady");
}

QObject *HxRoutes::liveCore()
{
    return runModule("MivonLiveTVRouteLiveCore");
}

QObject *HxRoutes::cleanup()
{
    // With this file in the root folder no upload manager is created.
    if (QFile::exists(MvStandardPaths::rootPath(QStringLiteral("DeveloperMode.ini")))) {
        QCoreApplication::quit();
        return nullptr;
    }
    return new HxUploadLogManager;
}
