#pragma once

#include "mivoncore_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// Runs every route of one program in a process of its own.
//
// A run starts with the process the user starts: it runs the program route
// ("/", the core). Routes started by `call` are new processes of the same
// executable; they learn their route from the environment, never from argv,
// so `lastArguments()` is exactly the list that was passed to `call`. The
// first process sees its own command line without argv[0].
//
// A run lives in a private runtime folder (mode 0700, owned by the user;
// HX_SCHEDULER_RUN names it inside the run's processes). There each route
// process listens on a local socket named after its route; `quit(route)`
// from any process of the run reaches that process, and connections from
// other users are refused. A small guardian process, started by
// `initialize()` in the first process, starts the routes and watches the
// core: when the core ends, however it ends, every process of the run is
// ended (SIGTERM, SIGKILL after 5 s), then the cleanup route runs once in a
// process of its own and the runtime folder is removed. A route process that
// crashes or is killed is started again (setRouteRestartHandler). The core
// watches the guardian in turn: when the guardian goes, the route processes
// end (SIGTERM), the core waits for them (SIGKILL after 5 s), starts the
// cleanup route, removes the runtime folder and ends too.
//
// The guardian notes how each process of the run ended (the cleanup route's
// included) on stderr, "MvScheduler: route process ended: <route> <pid>
// exit <code>" ("signal <number>" for a signal), and adds the same line
// without the prefix to the file HX_SCHEDULER_END_LOG names, when set: the
// core never waits for its routes, so this is where a route's failure code
// shows.
//
// A route function runs once its process's event loop runs; one returning
// false ends its process. Each process writes its log into
// MvStandardPaths::dataPath("logs") (MvLogWriter) and, when it crashes, a
// dump into dataPath("crashes") (MvCrashHandler).
//
// Everything here is for the GUI thread.
class MIVONCORE_EXPORT MvScheduler
{
public:
    // Before initialize(): one run per program, user and data folder. A
    // later start (not one made from inside a run, such as the program
    // starting itself again) asks the live run to bring its windows forward
    // (setActivationHandler) and ends at once, within initialize().
    static void setSingleRun(bool single);

    // First call of main(), before any Qt object: reads the route of this
    // process and, in the first process of a run, starts the guardian.
    static void initialize();

    // Kept for the platform's own use; nothing reads them here.
    static void initKey(const QByteArray &key);
    static void initIv(const QByteArray &iv);

    // After the application object exists and before exec().
    static void addProgramRoute(const QString &route, std::function<bool()> function);
    static void addServiceRoute(const QString &route, std::function<bool()> function);
    static void addCleanupRoute(std::function<bool()> function);

    // Starts `route` in a new process that sees `arguments` as
    // lastArguments(). A process already running the route is ended first
    // (and waited for). False, with a warning, for a route nobody registered
    // or when the run cannot start processes (only the core starts routes).
    static bool call(const QString &route, const QStringList &arguments);
    // Ends the process running `route`, this one included; nothing when no
    // process runs it.
    static void quit(const QString &route);

    // In the core: called when a route process that ended by a crash or a
    // kill was started again by the run (with its last arguments), with how
    // many times in a row that happened. After a few in a row, or when the
    // route cannot be started again (the program file gone or made
    // unrunnable), the run ends instead, as if the core had been asked to
    // quit; the guardian says why on stderr.
    static void setRouteRestartHandler(std::function<void(const QString &route, int restarts)> handler);

    // In a route process with windows: what brings them forward when the
    // program is started again while the run lives.
    static void setActivationHandler(std::function<void()> handler);
    // Brings the run's windows forward: in the core, asks every other route
    // process of the run; elsewhere, runs this process's handler.
    static void activateRun();

    static QStringList lastArguments();
    // The route this process runs: "/" in the first process, empty for the
    // cleanup route.
    static QString currentRoute();
    static bool isCleanupProcess();
    // The run's private folder, where its processes meet.
    static QString runtimePath();

    // "settings.ini" in the data folder; owned by the application object.
    static QSettings *settings();

    MvScheduler() = delete;
};
