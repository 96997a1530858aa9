/*
 * Runs a private mosquitto process for a test, with one loopback listener open to anybody and one
 * that asks for a password. Users and extra configuration are only collected at first; start()
 * turns them into a password file and a configuration file in a temporary folder, launches the
 * program and waits until both ports accept. All state sits in the private object, whose folder
 * and ports last as long as the broker object, so stopping, killing and starting again leave
 * clients with the same addresses. The start steps that fail record their reason through fail(),
 * where errorString() finds it.
 */
#include "hxtestbroker.h"

#include "hxtestprocess.h"
#include "hxtestutils.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPair>
#include <QTemporaryDir>

Q_LOGGING_CATEGORY(lcTestBroker, "Hx.Test.Broker")

class HxTestBrokerPrivate
{
public:
    QString path(const QString &name) const { return dir.filePath(name); }
    bool writePasswordFile();
    bool writeConfig();
    bool fail(const QString &why);

    // Members are destroyed in reverse order, so the process, declared last, goes before this
    // folder removes itself and the files the broker works with.
    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/hxtestbroker-XXXXXX") };
    // Both ports are drawn once, at construction, and written into the configuration again at each
    // start; they can be read before start() has run.
    quint16 anonymousPort = hxtest::freeLoopbackPort();
    quint16 passwordPort = hxtest::freeLoopbackPort();
    QList<QPair<QString, QString>> users;
    QString extraConfig;
    QString error;
    HxTestProcess process;
};

// Returns false in all cases, so a caller can store the reason, log it and leave in one return
// statement, or chain it behind || after a step that failed.
bool HxTestBrokerPrivate::fail(const QString &why)
{
    error = why;
    qCWarning(lcTestBroker).noquote() << why;
    return false;
}

// Builds the file anew at each start from the collected users, one mosquitto_passwd run per user,
// because the tool does the password hashing.
bool HxTestBrokerPrivate::writePasswordFile()
{
    const QString file = path(QStringLiteral("passwd"));
    QFile::remove(file);
    // The configuration names this file even when there are no users, so an empty one is written;
    // the password listener then has nobody to admit.
    if (users.isEmpty())
        return hxtest::writeFile(file, QByteArray()) || fail(QStringLiteral("cannot write ") + file);
    const QString tool = hxtest::findProgram(QStringLiteral("mosquitto_passwd"));
    if (tool.isEmpty())
        return fail(QStringLiteral("mosquitto_passwd is not installed"));
    bool first = true;
    for (const auto &user : qAsConst(users)) {
        HxTestProcess passwd;
        QStringList arguments { QStringLiteral("-b") };
        // -c creates the file and would overwrite an existing one, so only the first run gets it.
        // With users a and b the runs are "-b -c file a pw" and "-b file b pw"; -c on the second
        // would lose a.
        if (first)
            arguments << QStringLiteral("-c");
        arguments << file << user.first << user.second;
        if (!passwd.startAndWait(tool, arguments) || !passwd.waitForFinished(10000) || passwd.exitCode() != 0)
            return fail(QStringLiteral("mosquitto_passwd failed: ") + passwd.report());
        first = false;
    }
    return true;
}

// With per_listener_settings, the access lines apply to the listener above them, so their order
// matters. The extra lines land before the first listener and are filled in last, so a percent
// sign in them is not taken for a placeholder.
bool HxTestBrokerPrivate::writeConfig()
{
    // As root, mosquitto drops to the "mosquitto" user before it reads the
    // password file, which then cannot be read from our private folder;
    // "user root" keeps it root. Logging goes to stderr because stdout would
    // be block-buffered into the log file and lost on SIGKILL.
    const QString config
        = QStringLiteral("user root\n"
                         "per_listener_settings true\n"
                         "persistence false\n"
                         "log_dest stderr\n"
                         "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n"
                         "log_type subscribe\nlog_type unsubscribe\n"
                         "log_timestamp_format %T\n"
                         "%4\n"
                         "listener %1 127.0.0.1\n"
                         "allow_anonymous true\n"
                         "listener %2 127.0.0.1\n"
                         "allow_anonymous false\n"
                         "password_file %3\n")
              .arg(anonymousPort)
              .arg(passwordPort)
              .arg(path(QStringLiteral("passwd")))
              .arg(extraConfig);
    return hxtest::writeFile(path(QStringLiteral("mosquitto.conf")), config.toUtf8())
        || fail(QStringLiteral("cannot write the broker configuration"));
}

HxTestBroker::HxTestBroker(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTestBrokerPrivate)
{
    Q_D(HxTestBroker);
    d->process.setLogFile(d->path(QStringLiteral("mosquitto.log")));
}

HxTestBroker::~HxTestBroker()
{
    Q_D(HxTestBroker);
    d->process.stop(2000);
}

void HxTestBroker::addUser(const QString &name, const QString &password)
{
    Q_D(HxTestBroker);
    d->users.append({ name, password });
}

void HxTestBroker::setExtraConfig(const QString &lines)
{
    Q_D(HxTestBroker);
    d->extraConfig = lines;
}

bool HxTestBroker::start(int timeoutMs)
{
    Q_D(HxTestBroker);
    // A running broker is left as it is: users or extra lines added since its start wait for the
    // next real start.
    if (isRunning())
        return true;
    if (!d->dir.isValid())
        return d->fail(QStringLiteral("cannot make a folder for the broker: ") + d->dir.errorString());
    if (!d->writePasswordFile() || !d->writeConfig())
        return false;
    const QString program = hxtest::findProgram(QStringLiteral("mosquitto"));
    if (program.isEmpty())
        return d->fail(QStringLiteral("mosquitto is not installed"));
    if (!d->process.startAndWait(
            program, { QStringLiteral("-c"), d->path(QStringLiteral("mosquitto.conf")) }))
        return d->fail(QStringLiteral("cannot start mosquitto: ") + d->process.report());
    // Each port gets the full timeoutMs, so the two waits can take twice that; passing the process
    // ends them early if mosquitto exits, for example over a bad configuration line.
    if (!hxtest::waitForPort(d->anonymousPort, timeoutMs, &d->process)
        || !hxtest::waitForPort(d->passwordPort, timeoutMs, &d->process)) {
        // Taken before the kill, so the message describes the failed start and not our own ending
        // of the process.
        const QString report = d->process.report();
        d->process.killNow();
        return d->fail(QStringLiteral("mosquitto did not come up on ports %1 and %2: %3")
                           .arg(d->anonymousPort)
                           .arg(d->passwordPort)
                           .arg(report));
    }
    qCDebug(lcTestBroker) << "broker up on" << d->anonymousPort << d->passwordPort;
    return true;
}

bool HxTestBroker::stop(int timeoutMs)
{
    Q_D(HxTestBroker);
    return d->process.stop(timeoutMs);
}

void HxTestBroker::kill()
{
    Q_D(HxTestBroker);
    d->process.killNow();
}

// Going through start() writes both files again, so this is also how users and extra lines added
// meanwhile reach the broker.
bool HxTestBroker::restart(int timeoutMs)
{
    stop();
    return start(timeoutMs);
}

// A process that is still starting counts as running too.
bool HxTestBroker::isRunning() const
{
    Q_D(const HxTestBroker);
    return d->process.state() != QProcess::NotRunning;
}

QString HxTestBroker::host() const
{
    return hxtest::loopbackHost();
}

quint16 HxTestBroker::anonymousPort() const
{
    Q_D(const HxTestBroker);
    return d->anonymousPort;
}

quint16 HxTestBroker::passwordPort() const
{
    Q_D(const HxTestBroker);
    return d->passwordPort;
}

QString HxTestBroker::directory() const
{
    Q_D(const HxTestBroker);
    return d->dir.path();
}

QString HxTestBroker::log() const
{
    Q_D(const HxTestBroker);
    return QString::fromUtf8(d->process.output());
}

QString HxTestBroker::errorString() const
{
    Q_D(const HxTestBroker);
    return d->error;
}
