#include "hxroutes.h"
#include "hxstartpassword.h"

#include <mvscheduler.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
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

// Qt Quick's windows only: a widget's window belongs to its widget.
void deleteWindows(const QObjectList &except = {})
{
    QList<QPointer<QQuickWindow>> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && !except.contains(window))
            windows << quick;
    }
    // A dialog that is a child of another window goes with it.
    for (const QPointer<QQuickWindow> &window : qAsConst(windows))
        delete window.data();
}

// What a Loader still creates asynchronously is made whole first: Qt keeps
// the deferred parts of an object torn down half made (a combo box's popup)
// until the process ends. Bounded, for a view that never finishes.
void finishIncubation(QQmlEngine *engine)
{
    QQmlIncubationController *controller = engine->incubationController();
    QElapsedTimer waited;
    waited.start();
    while (controller && controller->incubatingObjectCount() > 0 && waited.elapsed() < 5000)
        controller->incubateFor(50);
}

// Releases the route's object while the application object lives, in the
// order Qt Quick needs to give back every scene graph, glyph cache and font
// engine: the windows that the route's QML made beside its engine's own
// (window loaders, dialogs) while that engine still lives, then the engine
// with its windows (each window's render thread stops as the window goes),
// then what was handed to deleteLater on the way, which no event loop would
// run any more.
void releaseRouteObject(QSharedPointer<QObject> &owner)
{
    if (auto *engine = qobject_cast<QQmlApplicationEngine *>(owner.data())) {
        finishIncubation(engine);
        deleteWindows(engine->rootObjects());
    }
    owner.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    deleteWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    // the application object exists.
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
        releaseRouteObject(owner);
    }
    return exitCode;
}
