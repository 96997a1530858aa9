/*
 * Runs a private nginx with the RTMP module on a loopback port for the length of a test. start()
 * checks what it needs, writes the configuration into a temporary folder, launches the process and
 * returns once the port answers or the attempt has failed. Folder, port and process wrapper belong
 * to the private object and stay the same across stop(), kill() and restart(), so clients can come
 * back to the same URL.
 */
#include "hxtestrtmpserver.h"

#include "hxtestprocess.h"
#include "hxtestutils.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

Q_LOGGING_CATEGORY(lcTestRtmp, "Hx.Test.RtmpServer")

namespace {

const char rtmpModule[] = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

} // namespace

class HxTestRtmpServerPrivate
{
public:
    QString path(const QString &name) const { return dir.filePath(name); }
    bool writeConfig();
    bool fail(const QString &why);

    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/hxtestrtmp-XXXXXX") };
    // Chosen once per object, not per start; the lock behind it is held until the test process
    // ends, so the port stays reserved while nginx is down.
    quint16 port = hxtest::freeLoopbackPort();
    QString extraApplicationConfig;
    QString error;
    // Declared last and so destroyed first: its destructor may still read nginx.out for a report,
    // which must happen before dir removes the folder.
    HxTestProcess process;
};

// Returns false in every case, so a caller can return its result directly or put it after ||. A
// later successful start() does not clear the stored text.
bool HxTestRtmpServerPrivate::fail(const QString &why)
{
    error = why;
    qCWarning(lcTestRtmp).noquote() << why;
    return false;
}

// The extra lines are filled in last, so a percent sign with a digit in them is not taken for a
// placeholder. They land inside the live application block.
bool HxTestRtmpServerPrivate::writeConfig()
{
    // A single process (master_process off) instead of master and worker:
    // SIGKILL, and the kernel's kill when the test dies, then take the whole
    // server down. A killed master would leave its worker behind, still
    // holding the port, and restart() on that port would fail. As a side
    // effect nothing switches to "nobody", so the private 0700 folder is fine.
    //
    // wait_key/wait_video: without them a player that joins mid-stream may
    // see audio first and probe no video stream at all.
    const QString config = QStringLiteral("daemon off;\n"
                                          "master_process off;\n"
                                          "worker_processes 1;\n"
                                          "pid %1;\n"
                                          "error_log %2 info;\n"
                                          "load_module %3;\n"
                                          "events { worker_connections 256; }\n"
                                          "rtmp {\n"
                                          "    server {\n"
                                          "        listen 127.0.0.1:%4;\n"
                                          "        chunk_size 4096;\n"
                                          "        application live {\n"
                                          "            live on;\n"
                                          "            record off;\n"
                                          "            wait_key on;\n"
                                          "            wait_video on;\n"
                                          "            allow publish 127.0.0.1;\n"
                                          "            deny publish all;\n"
                                          "            allow play all;\n"
                                          "%5\n"
                                          "        }\n"
                                          "    }\n"
                                          "}\n")
                               .arg(path(QStringLiteral("nginx.pid")), path(QStringLiteral("error.log")),
                                   QString::fromLatin1(rtmpModule))
                               .arg(port)
                               .arg(extraApplicationConfig);
    return hxtest::writeFile(path(QStringLiteral("nginx.conf")), config.toUtf8())
        || fail(QStringLiteral("cannot write the nginx configuration"));
}

HxTestRtmpServer::HxTestRtmpServer(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTestRtmpServerPrivate)
{
    Q_D(HxTestRtmpServer);
    // With a file instead of a pipe nobody has to read the output while nginx runs. The file is
    // opened for appending, so text from before a restart stays in it.
    d->process.setLogFile(d->path(QStringLiteral("nginx.out")));
}

HxTestRtmpServer::~HxTestRtmpServer()
{
    Q_D(HxTestRtmpServer);
    d->process.stop(2000);
}

void HxTestRtmpServer::setExtraApplicationConfig(const QString &lines)
{
    Q_D(HxTestRtmpServer);
    // Takes effect at the next start that launches nginx; a running server keeps the configuration
    // it has read.
    d->extraApplicationConfig = lines;
}

bool HxTestRtmpServer::start(int timeoutMs)
{
    Q_D(HxTestRtmpServer);
    if (isRunning())
        return true;
    if (!d->dir.isValid())
        return d->fail(QStringLiteral("cannot make a folder for nginx: ") + d->dir.errorString());
    if (!QFile::exists(QString::fromLatin1(rtmpModule)))
        return d->fail(QStringLiteral("the nginx RTMP module is not installed (%1)").arg(rtmpModule));
    const QString program = hxtest::findProgram(QStringLiteral("nginx"));
    if (program.isEmpty())
        return d->fail(QStringLiteral("nginx is not installed"));
    if (!d->writeConfig())
        return false;
    // -p keeps relative paths out of /usr/share/nginx; -e keeps the log of
    // the start-up phase, before the config is read, out of /var/log/nginx.
    const QStringList arguments { QStringLiteral("-p"), d->dir.path() + QLatin1Char('/'),
        QStringLiteral("-c"), d->path(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
        d->path(QStringLiteral("error.log")) };
    if (!d->process.startAndWait(program, arguments))
        return d->fail(QStringLiteral("cannot start nginx: ") + d->process.report());
    // A started process is not yet a listening one. Passing the process lets the wait end early
    // when nginx exits, for example over a bad extra configuration line.
    if (!hxtest::waitForPort(d->port, timeoutMs, &d->process)) {
        // Taken before killNow(), since afterwards the report would say "killed by a signal"
        // instead of "still running" or the exit code.
        const QString report = d->process.report();
        d->process.killNow();
        return d->fail(QStringLiteral("nginx did not come up on port %1: %2\n--- error.log ---\n%3")
                           .arg(d->port)
                           .arg(report, errorLog()));
    }
    qCDebug(lcTestRtmp) << "nginx up on" << d->port;
    return true;
}

bool HxTestRtmpServer::stop(int timeoutMs)
{
    Q_D(HxTestRtmpServer);
    return d->process.stop(timeoutMs);
}

void HxTestRtmpServer::kill()
{
    Q_D(HxTestRtmpServer);
    d->process.killNow();
}

bool HxTestRtmpServer::restart(int timeoutMs)
{
    // The result does not matter here: false means that nginx ignored SIGTERM and was killed, and
    // start() can go on after that too. After kill() this returns at once.
    stop();
    return start(timeoutMs);
}

bool HxTestRtmpServer::isRunning() const
{
    Q_D(const HxTestRtmpServer);
    return d->process.state() != QProcess::NotRunning;
}

quint16 HxTestRtmpServer::port() const
{
    Q_D(const HxTestRtmpServer);
    return d->port;
}

QString HxTestRtmpServer::rtmpUrl(const QString &streamName) const
{
    Q_D(const HxTestRtmpServer);
    return QStringLiteral("rtmp://%1:%2/live/%3").arg(hxtest::loopbackHost()).arg(d->port).arg(streamName);
}

QString HxTestRtmpServer::directory() const
{
    Q_D(const HxTestRtmpServer);
    return d->dir.path();
}

QString HxTestRtmpServer::errorLog() const
{
    Q_D(const HxTestRtmpServer);
    // nginx's own log comes first, then what the process printed. A file that cannot be read
    // counts as empty.
    return QString::fromUtf8(hxtest::readFile(d->path(QStringLiteral("error.log"))) + d->process.output());
}

QString HxTestRtmpServer::errorString() const
{
    Q_D(const HxTestRtmpServer);
    return d->error;
}
