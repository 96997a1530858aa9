// A replica write of mixerChannel1Volume until its echo arrives, between two
// processes, beside a bare QLocalSocket request and reply of the same bytes
// between the same two processes; target: within 2x. Afterwards the staged
// program is started once and the milliseconds of its "step" lines printed.
#include "ratioreporter.h"

#include <hxliveconfigadaptor.h>
#include <hxliveconfigreplica.h>
#include <hxnodechannel.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QRemoteObjectDynamicReplica>
#include <QRemoteObjectHost>
#include <QRemoteObjectNode>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// The --serve process listens on this URL and the measuring process connects to it, each with the
// same folder, so the two meet at one node.
const QUrl NodeUrl(QStringLiteral("local:live.0be0c4e1"));
QString g_folder;
// Both sizes stay 0 until measureWireBytes has run. BM_LocalSocketRequestReply builds its header
// and request from them, so main measures before it runs the benchmarks.
qint64 g_requestBytes = 0;
qint64 g_replyBytes = 0;

// The other process: the live-config source on a node, and an echo server
// that answers each request of `request` bytes with `reply` bytes.
int serve(const QString &folder)
{
    QRemoteObjectHost host;
    if (!HxNodeChannel::listen(&host, NodeUrl, folder))
        return 1;
    HxLiveConfigAdaptor source;
    host.enableRemoting(&source);
    QLocalServer echo;
    // The socket file appears only after the source is already remoted. The parent takes this
    // file's existence as the sign that it can connect to both.
    echo.listen(folder + QStringLiteral("/echo"));
    QObject::connect(&echo, &QLocalServer::newConnection, &echo, [&echo] {
        QLocalSocket *socket = echo.nextPendingConnection();
        struct Exchange
        {
            QByteArray pending;
            qint64 request = 0;
            qint64 reply = 0;
        };
        // The connection's lambda holds this state by shared pointer, so it outlives the
        // newConnection handler and each client has its own sizes and leftover bytes.
        auto exchange = std::make_shared<Exchange>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, exchange] {
            exchange->pending.append(socket->readAll());
            // The header: request size and reply size, once per connection.
            if (!exchange->request && exchange->pending.size() >= 16) {
                // Two decimal numbers of eight characters: "0000012000000080" means requests of
                // 120 bytes and replies of 80. A request size of 0 doubles as the mark that the
                // header has not come yet.
                exchange->request = exchange->pending.mid(0, 8).toLongLong();
                exchange->reply = exchange->pending.mid(8, 8).toLongLong();
                exchange->pending.remove(0, 16);
            }
            // One readyRead can bring part of a request or several at once. With requests of 100
            // bytes and 250 pending, two replies go out and 50 bytes wait for the next signal.
            while (exchange->request && exchange->pending.size() >= exchange->request) {
                exchange->pending.remove(0, int(exchange->request));
                socket->write(QByteArray(int(exchange->reply), 'r'));
            }
        });
    });
    return QCoreApplication::exec();
}

// Runs the event loop until done() holds, because replica signals and socket data reach this
// thread only through it. done() is called again after each pass, so it may collect data as it
// goes, and it is tested before the clock.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Bytes this process read and wrote so far, every socket included.
std::pair<qint64, qint64> ioCounters()
{
    QFile io(QStringLiteral("/proc/self/io"));
    qint64 read = 0, written = 0;
    if (io.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                read = line.mid(6).trimmed().toLongLong();
            else if (line.startsWith("wchar:"))
                written = line.mid(6).trimmed().toLongLong();
        }
    }
    return {read, written};
}

// Must stay where it was built once open() has run, since the signal handler captures this. The
// node is declared before the replica so that the replica is destroyed first.
struct ReplicaSide
{
    QRemoteObjectNode node;
    std::unique_ptr<HxLiveConfigReplica> replica;
    // -1 is a volume roundTrip never writes, so it cannot pass for an echo.
    int last = -1;
    int value = 0;

    bool open()
    {
        if (!HxNodeChannel::connect(&node, NodeUrl, 2000, g_folder))
            return false;
        replica = std::make_unique<HxLiveConfigReplica>(&node);
        QObject::connect(replica.get(), &HxLiveConfigReplica::mixerChannel1VolumeChanged, replica.get(),
                         [this](int volume) { last = volume; });
        return replica->waitForSource(3000);
    }
    bool roundTrip()
    {
        // Alternates 37, 63, 37 and so on. The echo is noticed only through the change signal, so
        // each write has to differ from the one before.
        value = value == 37 ? 63 : 37;
        replica->setMixerChannel1Volume(value);
        return waitFor([this] { return last == value; });
    }
};

void BM_ReplicaWriteEcho(benchmark::State &state)
{
    ReplicaSide side;
    if (!side.open()) {
        state.SkipWithError("no live-config source");
        return;
    }
    for (auto _ : state) {
        if (!side.roundTrip()) {
            state.SkipWithError("no echo");
            return;
        }
    }
}
// Wall time, because part of each round trip is spent in the other process. It also adds the
// "/real_time" that main's printRatio names carry.
BENCHMARK(BM_ReplicaWriteEcho)->UseRealTime();

void BM_LocalSocketRequestReply(benchmark::State &state)
{
    QLocalSocket socket;
    socket.connectToServer(g_folder + QStringLiteral("/echo"));
    if (!socket.waitForConnected(2000)) {
        state.SkipWithError("no echo server");
        return;
    }
    // Sent once, before timing starts. The server cuts the header at fixed offsets, so each size
    // is padded with zeros to eight digits: 57 becomes "00000057".
    socket.write(QByteArray::number(g_requestBytes).rightJustified(8, '0')
                 + QByteArray::number(g_replyBytes).rightJustified(8, '0'));
    const QByteArray request(int(g_requestBytes), 'q');
    for (auto _ : state) {
        socket.write(request);
        qint64 received = 0;
        // A reply may arrive in pieces, so the condition itself adds up what it reads: 80 bytes,
        // then 40, complete a reply of 120. The next request goes out only after that.
        if (!waitFor([&] {
                received += socket.readAll().size();
                return received >= g_replyBytes;
            })) {
            state.SkipWithError("no reply");
            return;
        }
    }
}
BENCHMARK(BM_LocalSocketRequestReply)->UseRealTime();

// What one write and its echo cost on the wire, read from the process's
// own I/O counters over many rounds.
void measureWireBytes()
{
    ReplicaSide side;
    if (!side.open())
        return;
    // Unmeasured rounds first, to keep traffic that belongs to the start of the connection out of
    // the average.
    for (int i = 0; i < 20; ++i)
        side.roundTrip();
    constexpr int Rounds = 500;
    const auto before = ioCounters();
    for (int i = 0; i < Rounds; ++i)
        side.roundTrip();
    const auto after = ioCounters();
    // Bytes read are the echo and bytes written the request: 61,000 bytes read over 500 rounds
    // make a reply of 122. The floor of 1 matters because the echo server takes a request size of
    // 0 for a missing header.
    g_replyBytes = std::max<qint64>(1, (after.first - before.first) / Rounds);
    g_requestBytes = std::max<qint64>(1, (after.second - before.second) / Rounds);
    std::printf("one write: %lld bytes out, %lld bytes back\n", g_requestBytes, g_replyBytes);
}

// Reads every log again on each call, in file name order. A folder that does not exist yet gives
// an empty text, so callers can poll from the moment the program starts.
QString readLogs(const QString &folder)
{
    QString text;
    for (const QString &name :
         QDir(folder).entryList({QStringLiteral("*.utf8.log")}, QDir::Files, QDir::Name)) {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Starts the staged program, signs in through a replica of its own, and
// prints the milliseconds of every start-up step.
void printStartupSteps()
{
    QTemporaryDir data;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HX_DATA_PATH"), data.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    QString run;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../stage/Windows/MivonLiveTV"),
                  QStringList());
    const QString logs = data.filePath(QStringLiteral("logs"));
    // The command line's NUL separators are turned into spaces before matching, so the option and
    // its value may be separate arguments. Only the URL is captured.
    const QRegularExpression url(QStringLiteral("--host-url.*(local:live\\.[0-9a-f]{8})"));
    if (waitFor([&] { return readLogs(logs).contains(QStringLiteral("/login step 3")); }, 15000)) {
        // The node URL and run folder, from the login process's /proc.
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            // Entries of /proc that are not processes have no such files, and other users'
            // processes refuse the read; both are skipped.
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!environ.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
                continue;
            const QByteArray env = environ.readAll();
            if (!env.contains("HX_SCHEDULER_ROUTE=/loginUi"))
                continue;
            const QByteArray args = cmdline.readAll().replace('\0', ' ');
            const QRegularExpressionMatch match = url.match(QString::fromUtf8(args));
            const int at = env.indexOf("HX_SCHEDULER_RUN=");
            if (!match.hasMatch() || at < 0)
                continue;
            // The name with its '=' is 17 characters and the value ends at the next NUL: found at
            // 100 with the NUL at 130, the value is the 13 bytes from 117.
            run = QString::fromUtf8(env.mid(at + 17, env.indexOf('\0', at) - at - 17));
            QRemoteObjectNode node;
            if (HxNodeChannel::connect(&node, QUrl(match.captured(1)), 2000, run)) {
                std::unique_ptr<QRemoteObjectDynamicReplica> kernel(
                    node.acquireDynamic(QStringLiteral("HxKernel")));
                // A dynamic replica learns its properties from the source, so accessToken can be
                // set only after this succeeds. The wait that follows keeps node and replica alive
                // and runs the event loop that sends the write.
                if (kernel->waitForSource(3000)) {
                    kernel->setProperty("accessToken", QStringLiteral("bench-token"));
                    waitFor([&] { return readLogs(logs).contains(QStringLiteral("/ready step 4")); }, 15000);
                }
            }
            break;
        }
    }
    // Multiline mode lets $ match at each line's end. From a line ending in "/login step 3: 250"
    // it takes that part, whatever stands before it. Steps reached before a timeout are still
    // printed.
    const QRegularExpression step(QStringLiteral("(\\S+ )?step \\d+: \\d+$"),
                                  QRegularExpression::MultilineOption);
    auto it = step.globalMatch(readLogs(logs));
    std::printf("start-up steps (ms):\n");
    while (it.hasNext())
        std::printf("  %s\n", qPrintable(it.next().captured(0)));
    program.kill();
    program.waitForFinished(5000);
    // The guardian ends the run and removes its folder last.
    if (!run.isEmpty())
        waitFor([&] { return !QFile::exists(run); }, 15000);
}

} // namespace

int main(int argc, char **argv)
{
    // The parent starts this same executable with --serve and the folder, so this branch comes
    // before anything that belongs to the measuring side.
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_folder = folder.path();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), g_folder});
    if (!waitFor([] { return QFile::exists(g_folder + QStringLiteral("/echo")); }, 5000)) {
        std::printf("the serving process did not start\n");
        return 1;
    }
    measureWireBytes();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_ReplicaWriteEcho/real_time", "BM_LocalSocketRequestReply/real_time", 2.0);
    // serve() has no way out of its event loop, so the process is killed once the last benchmark
    // has finished with it.
    server.kill();
    server.waitForFinished(5000);

    printStartupSteps();
    return 0;
}
