// A program of routes for the scheduler's tests. The core obeys lines on its
// stdin: "call <route> [args...]" (arguments separated by '|'), "quit <route>".
// Every route logs its arguments; the core logs the restarts of routes; "/fail" returns false; "/quitter" quits
// the route named by its first argument; the cleanup route notes its run in
// "cleanup.txt" of the data folder; "/window" logs when it is brought
// forward; "/slowEnd" takes 700 ms to end once asked and then notes its end in
// "order.txt" of the data folder, where the cleanup route notes its run too.
// With HX_TEST_SINGLE_RUN set, one run per user and data folder; with
// HX_TEST_THREAD_FIRST set, a thread runs before the scheduler starts; the
// process of the route HX_TEST_SLOW_START names waits 1.5 s before the
// scheduler starts, as a process still loading its libraries.
#include "mvscheduler.h"
#include "mvstandardpaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcHelper, "Test.Helper")

namespace {

void obey(const QByteArray &line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() < 2)
        return;
    if (words[0] == "call") {
        QStringList arguments;
        if (words.size() > 2) {
            for (const QByteArray &a : line.trimmed().mid(words[0].size() + words[1].size() + 2).split('|'))
                arguments << QString::fromUtf8(a);
        }
        qCInfo(lcHelper) << "call result" << MvScheduler::call(QString::fromUtf8(words[1]), arguments);
    } else if (words[0] == "quit") {
        MvScheduler::quit(QString::fromUtf8(words[1]));
    }
}

bool logArguments()
{
    qCInfo(lcHelper, "route \"%s\" args=%s", qUtf8Printable(MvScheduler::currentRoute()),
           qUtf8Printable(MvScheduler::lastArguments().join(QLatin1Char('|'))));
    return true;
}

bool core()
{
    logArguments();
    MvScheduler::setRouteRestartHandler([](const QString &route, int restarts) {
        qCInfo(lcHelper, "restarted %s %d", qUtf8Printable(route), restarts);
    });
    MvScheduler::settings()->setValue(QStringLiteral("live/httpdns"), true);
    MvScheduler::settings()->sync();
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        static QByteArray pending;
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            obey(pending.left(end));
            pending.remove(0, end + 1);
        }
    });
    return true;
}

bool quitter()
{
    logArguments();
    const QString target = MvScheduler::lastArguments().value(0);
    QTimer::singleShot(0, qApp, [target] { MvScheduler::quit(target); });
    return true;
}

void noteOrder(const QByteArray &what)
{
    QFile file(MvStandardPaths::dataPath(QStringLiteral("order.txt")));
    if (file.open(QIODevice::Append))
        file.write(what + '\n');
}

bool cleanup()
{
    noteOrder("cleanup");
    QFile file(MvStandardPaths::dataPath(QStringLiteral("cleanup.txt")));
    if (file.open(QIODevice::Append))
        file.write(QByteArray::number(getpid()) + ' ' + MvScheduler::runtimePath().toUtf8() + '\n');
    qCInfo(lcHelper) << "cleanup ran";
    QCoreApplication::quit();
    return false;
}

} // namespace

// Crashes on its way out, as a process whose sanitizer reports at exit.
bool crashAtEnd()
{
    logArguments();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { abort(); });
    return true;
}

bool slowEnd()
{
    logArguments();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        QThread::msleep(700);
        noteOrder("/slowEnd ended");
    });
    return true;
}

bool window()
{
    logArguments();
    MvScheduler::setActivationHandler([] { qCInfo(lcHelper) << "window brought forward"; });
    return true;
}

int main(int argc, char *argv[])
{
    if (getenv("HX_TEST_THREAD_FIRST"))
        std::thread([] { std::this_thread::sleep_for(std::chrono::hours(1)); }).detach();
    const QByteArray slowStart = qgetenv("HX_TEST_SLOW_START");
    if (!slowStart.isEmpty() && qgetenv("HX_SCHEDULER_ROUTE") == slowStart)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    MvScheduler::setSingleRun(qEnvironmentVariableIsSet("HX_TEST_SINGLE_RUN"));
    MvScheduler::initialize();
    QCoreApplication app(argc, argv);
    MvScheduler::addProgramRoute(QStringLiteral("/"), core);
    MvScheduler::addServiceRoute(QStringLiteral("/a"), logArguments);
    MvScheduler::addServiceRoute(QStringLiteral("/fail"), [] { return false; });
    MvScheduler::addServiceRoute(QStringLiteral("/window"), window);
    MvScheduler::addServiceRoute(QStringLiteral("/crashAtEnd"), crashAtEnd);
    MvScheduler::addServiceRoute(QStringLiteral("/quitter"), quitter);
    MvScheduler::addServiceRoute(QStringLiteral("/slowEnd"), slowEnd);
    MvScheduler::addServiceRoute(QStringLiteral("/late"), logArguments);
    MvScheduler::addCleanupRoute(cleanup);
    return app.exec();
}
