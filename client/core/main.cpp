#include "hxroutes.h"
#include "hxrouteteardown.h"
#include "hxstartpassword.h"

#include <mvscheduler.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSharedPointer>

#include <functional>

namespace {

// A route function keeps its body's object in the one owner of main().
std::function<bool()> route(QSharedPointer<QObject> &owner, QObject *(*body)())
{
    return [&owner, body] {
        owner.reset(body());
        return !owner.isNull();
    };
}

} // namespace

int main(int argc, char *argv[])
{
    HxStartPassword::take();
    // A second start while the program runs shows the running one.
    MvScheduler::setSingleRun(true);
    MvScheduler::initialize();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // The ready process starts the web engine late; it needs this before
    // the application object exists. Only there: with it the application
    // object makes an OpenGL context at once, and the software renderer's
    // load and start would stand before the route in every process, the
    // core's (which has no window) ahead of the login window's.
    if (MvScheduler::currentRoute() == QLatin1String("/readyUi"))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    // Without a GPU the windows render on the software OpenGL renderer, which
    // starts a thread per core; for pictures of a window's size they spend
    // more time waking each other than drawing. Two draw them as fast. It is
    // read when the first OpenGL context is made; a value the user set stays.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "2");
    QCoreApplication::setOrganizationName(QStringLiteral("Mivon Education"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(HX_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Mivon Live TV"));
    MvScheduler::initKey(QByteArrayLiteral(HX_SCHEDULER_KEY));
    MvScheduler::initIv(QByteArrayLiteral(HX_SCHEDULER_IV));
    // The remote-object library's chatter would fill every log.
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.remoteobjects.debug=false\nqt.remoteobjects.info=false"));

    int exitCode = 0;
    {
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        QSharedPointer<QObject> owner;
        MvScheduler::addProgramRoute(QStringLiteral("/"), route(owner, HxRoutes::core));
        MvScheduler::addServiceRoute(QStringLiteral("/loginUi"), route(owner, HxRoutes::login));
        MvScheduler::addServiceRoute(QStringLiteral("/readyUi"), route(owner, HxRoutes::ready));
        MvScheduler::addServiceRoute(QStringLiteral("/liveCore"), route(owner, HxRoutes::liveCore));
        MvScheduler::addCleanupRoute(route(owner, HxRoutes::cleanup));
        exitCode = app.exec();
        HxRouteTeardown::release(owner);
    }
    return exitCode;
}
