#include "mvscheduler.h"

#include "mvcrashhandler.h"
#include "mvlogwriter.h"
#include "mvrouteserver_p.h"
#include "mvrunguardian_p.h"
#include "mvstandardpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScheduler, "Mv.Scheduler")

namespace {

constexpr int QuitWaitMs = 5000;
constexpr char ParentRunVariable[] = "HX_SCHEDULER_PARENT_RUN";

struct Route
{
    QString name;
    std::function<bool()> function;
};

struct SchedulerState
{
    bool initialized = false;
    bool routeScheduled = false;
    QString route;
    bool cleanup = false;
    QString runFolder;
    int guardianChannel = -1;
    QStringList arguments;
    QList<Route> routes;
    std::function<bool()> cleanupFunction;
    MvRouteServer *server = nullptr;
    QPointer<QSettings> settings;
    QByteArray key;
    QByteArray iv;
    std::function<void(const QString &, int)> restartHandler;
    std::function<void()> activationHandler;
    bool singleRun = false;
    QSocketNotifier *guardianWatch = nullptr;
};

SchedulerState &state()
{
    static SchedulerState instance;
    return instance;
}

// The command line exactly as the kernel holds it, before Qt removes its own
// options from argv.
QStringList ownCommandLine()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    if (data.endsWith('\0'))
        data.chop(1);
    QStringList arguments;
    for (const QByteArray &part : data.split('\0'))
        arguments << QString::fromLocal8Bit(part);
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}

std::string takeVariable(const char *name)
{
    const char *value = getenv(name);
    std::string result = value ? value : "";
    unsetenv(name);
    return result;
}

QString logTag()
{
    const SchedulerState &s = state();
    QString tag = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (s.cleanup)
        return tag + QStringLiteral("-cleanup");
    if (s.route == QLatin1String("/"))
        return tag + QStringLiteral("-core");
    QString name = s.route;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return tag + QLatin1Char('-') + name.mid(name.startsWith(QLatin1Char('_')) ? 1 : 0);
}

std::function<bool()> selectedFunction()
{
    const SchedulerState &s = state();
    if (s.cleanup)
        return s.cleanupFunction;
    for (const Route &route : s.routes) {
        if (route.name == s.route)
            return route.function;
    }
    return {};
}

void watchGuardian();

void runSelectedRoute()
{
    SchedulerState &s = state();
    MvLogWriter::install(logTag());
    MvCrashHandler::setDumpFolder(MvStandardPaths::dataPath(QStringLiteral("crashes")), logTag());
    const std::function<bool()> function = selectedFunction();
    if (!function) {
        qCWarning(lcScheduler) << "no function for route" << s.route;
        QCoreApplication::exit(1);
        return;
    }
    if (!s.cleanup && !s.runFolder.isEmpty())
        s.server = new MvRouteServer(MvRouteServer::socketPath(s.runFolder, s.route));
    watchGuardian();
    if (!function()) {
        qCInfo(lcScheduler) << "route" << (s.cleanup ? QStringLiteral("cleanup") : s.route)
                            << "returned false; its process ends";
        QCoreApplication::exit(1);
    }
}

void scheduleRoute()
{
    SchedulerState &s = state();
    if (s.routeScheduled || !QCoreApplication::instance())
        return;
    s.routeScheduled = true;
    // Runs once exec() has started, when every route has been registered.
    QTimer::singleShot(0, QCoreApplication::instance(), runSelectedRoute);
}

void dispatchNotices(const std::vector<std::string> &notices)
{
    for (const std::string &notice : notices) {
        const size_t end = notice.find('\0');
        const QString route = QString::fromStdString(notice.substr(0, end));
        const int restarts = end == std::string::npos ? 0 : atoi(notice.c_str() + end + 1);
        qCWarning(lcScheduler) << "route" << route << "ended unexpectedly and was started again," << restarts
                               << "time(s) in a row";
        if (state().restartHandler)
            state().restartHandler(route, restarts);
    }
}

bool isRegistered(const QString &route)
{
    for (const Route &r : state().routes) {
        if (r.name == route)
            return true;
    }
    return false;
}

bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

bool waitGone(QLocalSocket &socket, qint64 pid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    // The socket closes as the process exits; its resources are released
    // by the time it is a zombie.
    while (pid > 0 && !processGone(pid) && timer.elapsed() < timeoutMs)
        QThread::msleep(10);
    return socket.state() == QLocalSocket::UnconnectedState && (pid <= 0 || processGone(pid));
}

// Sends "quit" to the process of `route`; with `wait`, returns once it has
// gone, killing it when it does not end in time.
void endRoute(const QString &route, bool wait)
{
    const SchedulerState &s = state();
    if (s.runFolder.isEmpty())
        return;
    const QString path = MvRouteServer::socketPath(s.runFolder, route);
    if (!QFileInfo::exists(path))
        return; // nobody ever ran it
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000))
        return; // nobody runs it
    qint64 pid = 0;
    if (!mvPeerIsSameUser(socket.socketDescriptor(), &pid)) {
        qCWarning(lcScheduler) << "route" << route << "is held by another user";
        return;
    }
    socket.write("quit\n");
    socket.waitForBytesWritten(1000);
    if (!wait)
        return;
    // One that does not end in time is the guardian's to end, as its end
    // then counts as asked for, not as a crash to be mended.
    if (!waitGone(socket, pid, QuitWaitMs))
        qCWarning(lcScheduler) << "route" << route << "did not end; the guardian ends process" << pid;
}

// The route processes of the run, as their sockets in the run folder answer,
// each sent "quit"; returns once all of them have gone, killing those left
// after the wait. For a core whose guardian has gone: nobody else ends them,
// and until they have gone they may still add to the run folder (an ending
// marker) and write their logs, which the cleanup route takes away.
void endRunRoutes()
{
    const SchedulerState &s = state();
    struct Peer
    {
        std::unique_ptr<QLocalSocket> socket;
        qint64 pid;
    };
    std::vector<Peer> peers;
    const QDir folder(s.runFolder);
    const QString own = QFileInfo(MvRouteServer::socketPath(s.runFolder, s.route)).fileName();
    for (const QString &name : folder.entryList({QStringLiteral("*.route")}, QDir::System | QDir::Files)) {
        if (name == own)
            continue;
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(folder.filePath(name));
        qint64 pid = 0;
        if (!socket->waitForConnected(1000) || !mvPeerIsSameUser(socket->socketDescriptor(), &pid) || pid <= 0)
            continue; // gone already, or not ours
        // Their parent's end sent them SIGTERM; one that was still starting
        // then hears it only now.
        socket->write("quit\n");
        socket->waitForBytesWritten(1000);
        peers.push_back({std::move(socket), pid});
    }
    QElapsedTimer timer;
    timer.start();
    for (Peer &peer : peers) {
        if (waitGone(*peer.socket, peer.pid, int(qMax<qint64>(0, QuitWaitMs - timer.elapsed()))))
            continue;
        // Still connected: the pid is still that process's.
        if (peer.socket->state() != QLocalSocket::UnconnectedState) {
            qCWarning(lcScheduler) << "route process" << peer.pid << "did not end; it is killed";
            ::kill(pid_t(peer.pid), SIGKILL);
            waitGone(*peer.socket, peer.pid, 1000);
        }
    }
}

// The guardian has gone (a kill): the core ends the run as the guardian
// would have, in the same order: the route processes first, then the
// cleanup route, then the run folder.
void onGuardianGone()
{
    SchedulerState &s = state();
    qCWarning(lcScheduler) << "the run's guardian has gone; the run ends";
    delete s.guardianWatch;
    s.guardianWatch = nullptr;
    close(s.guardianChannel);
    s.guardianChannel = -1;
    endRunRoutes();
    MvRunGuardian::startCleanup(s.runFolder.toStdString());
    QCoreApplication::quit();
}

void watchGuardian()
{
    SchedulerState &s = state();
    if (s.guardianChannel < 0 || s.guardianWatch)
        return;
    s.guardianWatch = new QSocketNotifier(s.guardianChannel, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(s.guardianWatch, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        std::vector<std::string> notices;
        const bool alive = MvRunGuardian::readNotices(state().guardianChannel, notices);
        dispatchNotices(notices);
        if (!alive)
            onGuardianGone();
    });
}

} // namespace

void MvScheduler::initialize()
{
    SchedulerState &s = state();
    if (s.initialized)
        return;
    s.initialized = true;
    MvCrashHandler::install();
    const std::string route = takeVariable(MvRunGuardian::RouteVariable);
    const std::string run = takeVariable(MvRunGuardian::RunVariable);
    const std::string starter = takeVariable(MvRunGuardian::StarterVariable);
    if (route == MvRunGuardian::GuardianRoute)
        MvRunGuardian::run(-1, run);
    s.arguments = ownCommandLine();
    s.runFolder = QString::fromStdString(run);
    if (route == MvRunGuardian::CleanupRoute) {
        s.cleanup = true;
        return;
    }
    if (!route.empty()) {
        s.route = QString::fromStdString(route);
        // A route process does not outlive the guardian that watches it: a
        // run whose guardian was killed would leave windows up and a push
        // going with nobody to end them.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A guardian that went while this process was starting, before the
        // call above, sent nothing: this process is then another's child.
        if (!starter.empty() && getppid() != pid_t(atoll(starter.c_str())))
            raise(SIGTERM);
        // What this process starts is started from inside a run.
        setenv(ParentRunVariable, run.c_str(), 1);
        return;
    }
    s.route = QStringLiteral("/");
    // A start by a process of a run (the program starting itself again for
    // another user, an update) is a hand-over, not a second click.
    const bool handOver = !takeVariable(ParentRunVariable).empty();
    if (s.singleRun && !handOver
        && MvRunGuardian::activateLiveRun(
            QFileInfo(MvRouteServer::socketPath(QString(), s.route)).fileName().toStdString())) {
        fprintf(stderr, "MvScheduler: the program runs already; its window was brought forward\n");
        exit(0);
    }
    const std::string folder = MvRunGuardian::makeRunFolder();
    if (folder.empty())
        return;
    s.runFolder = QString::fromStdString(folder);
    MvRunGuardian::writeOwner(folder);
    s.guardianChannel = MvRunGuardian::start(folder);
    if (s.guardianChannel < 0)
        fprintf(stderr, "MvScheduler: cannot start the run's guardian\n");
}

void MvScheduler::initKey(const QByteArray &key)
{
    state().key = key;
}

void MvScheduler::initIv(const QByteArray &iv)
{
    state().iv = iv;
}

void MvScheduler::addProgramRoute(const QString &route, std::function<bool()> function)
{
    state().routes.append({route, std::move(function)});
    scheduleRoute();
}

void MvScheduler::addServiceRoute(const QString &route, std::function<bool()> function)
{
    state().routes.append({route, std::move(function)});
    scheduleRoute();
}

void MvScheduler::addCleanupRoute(std::function<bool()> function)
{
    state().cleanupFunction = std::move(function);
    scheduleRoute();
}

bool MvScheduler::call(const QString &route, const QStringList &arguments)
{
    SchedulerState &s = state();
    if (!isRegistered(route) || route == QLatin1String("/")) {
        qCWarning(lcScheduler) << "call of an unregistered route" << route << "ignored";
        return false;
    }
    if (s.guardianChannel < 0) {
        qCWarning(lcScheduler) << "this process cannot start" << route;
        return false;
    }
    endRoute(route, true);
    std::vector<std::string> args;
    for (const QString &argument : arguments)
        args.push_back(argument.toLocal8Bit().toStdString());
    std::vector<std::string> notices;
    const pid_t pid = MvRunGuardian::requestSpawn(s.guardianChannel, route.toStdString(), args, &notices);
    if (!notices.empty())
        QTimer::singleShot(0, QCoreApplication::instance(), [notices] { dispatchNotices(notices); });
    if (pid <= 0) {
        qCWarning(lcScheduler) << "cannot start" << route;
        return false;
    }
    qCInfo(lcScheduler) << "started" << route << "as process" << pid;
    return true;
}

void MvScheduler::quit(const QString &route)
{
    const SchedulerState &s = state();
    if (!s.cleanup && route == s.route) {
        mvNoteEndAsked();
        QCoreApplication::quit();
        return;
    }
    endRoute(route, false);
}

void MvScheduler::setSingleRun(bool single)
{
    state().singleRun = single;
}

void MvScheduler::setActivationHandler(std::function<void()> handler)
{
    state().activationHandler = std::move(handler);
}

void MvScheduler::activateRun()
{
    SchedulerState &s = state();
    if (s.route != QLatin1String("/")) {
        if (s.activationHandler)
            s.activationHandler();
        return;
    }
    // The core has no window: the routes that have one show theirs.
    const QDir folder(s.runFolder);
    const QString own = QFileInfo(MvRouteServer::socketPath(s.runFolder, s.route)).fileName();
    for (const QString &name : folder.entryList({QStringLiteral("*.route")}, QDir::System | QDir::Files)) {
        if (name == own)
            continue;
        QLocalSocket socket;
        socket.connectToServer(folder.filePath(name));
        if (!socket.waitForConnected(1000) || !mvPeerIsSameUser(socket.socketDescriptor()))
            continue;
        socket.write("activate\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    if (s.activationHandler)
        s.activationHandler();
}

void MvScheduler::setRouteRestartHandler(std::function<void(const QString &, int)> handler)
{
    state().restartHandler = std::move(handler);
}

QStringList MvScheduler::lastArguments()
{
    return state().arguments;
}

QString MvScheduler::currentRoute()
{
    return state().cleanup ? QString() : state().route;
}

bool MvScheduler::isCleanupProcess()
{
    return state().cleanup;
}

QString MvScheduler::runtimePath()
{
    return state().runFolder;
}

QSettings *MvScheduler::settings()
{
    SchedulerState &s = state();
    if (!s.settings && QCoreApplication::instance())
        s.settings = new QSettings(MvStandardPaths::dataPath(QStringLiteral("settings.ini")),
                                   QSettings::IniFormat, QCoreApplication::instance());
    return s.settings;
}
