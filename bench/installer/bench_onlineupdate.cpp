// A whole update run: a 2,000-file installation of which 200 files changed,
// brought up to date from the update bucket on the local HTTP peer, beside the
// shell pipeline a user would write for the same job. Wall time, both sides
// against the same server (over https, trusting the same certificate), the same
// archives and the same end state: a complete new version folder, checked
// file by file after every run, with exactly the 201 GETs of the list and the
// changed archives seen by the server.
//
// Ours: HxUpdate in this process, from downFileCheckConfig() to
// sig_updateFinished: fetch the list, plan (which hashes the unchanged
// installed files), download the 200 archives verifying their MD5, unpack
// them into temp/, copy all 2,000 files into the new folder, copy the list,
// register, remove the old folder and the caches. Its log goes to a file, as
// onlinesetup's does. The wizard and the program start are not included.
//
// The pipeline (one sh script): one curl fetching the list and, keeping its
// connection, the 200 archives into download/; one mkdir -p of their folders;
// one unzip per archive straight into the new folder; one cp --parents of the 1,800 unchanged files from the
// old folder; cp of the list; rm -rf of the old folder and the downloads, the
// end state ours leaves. It checks no digest and registers nothing.

#include "benchinstallation.h"
#include "benchinterleave.h"
#include "hxtesthttpserver.h"
#include "hxupdate.h"
#include "hxutils.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QTimer>

#include <memory>

namespace {

constexpr int kFiles = 2000;
const char kBucket[] = "/MivonStudyDeskOnlineUpdate/";

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString quoted(const QString &path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

QByteArray installConfig()
{
    return "<?xml version=\"1.0\"?>\n<config><execApp>"
           "<appName>Windows/MivonStudyDesk</appName><appLauncher>Windows/MivonStudyDesk</appLauncher>"
           "<startDir>Mivon Study</startDir><startLink>Study Desk</startLink><desktopLink>Study "
           "Desk</desktopLink><regeditDir>MivonStudyDesk</regeditDir><DisplayName>Mivon Study "
           "Desk</DisplayName><uninstall>uninstall</uninstall><DisplayVersion>2.0.1</DisplayVersion>"
           "<URLInfoAbout>https://mivon.example/</URLInfoAbout><Publisher>Mivon</Publisher>"
           "<invokeRegedit>mivonstudy</invokeRegedit></execApp></config>\n";
}

// Both versions, the bucket of the new one on the HTTP peer, and the old one
// installed in a pristine folder that every run starts from a copy of.
struct UpdateWorld
{
    QTemporaryDir dir;
    HxTestHttpServer server;
    QStringList files; // relative to the install folder
    QVector<bool> changed;
    QStringList expectedMd5; // of every file in the new version
    QString pristine;

    QString path(const QString &relative) const { return dir.filePath(relative); }
    QString runRoot() const { return path(QStringLiteral("run/Mivon")); }
    QString workDir() const { return path(QStringLiteral("run/setup")); }
    QString oldDir() const { return runRoot() + QStringLiteral("/1.0"); }
    QString newDir() const { return runRoot() + QStringLiteral("/2.0"); }

    QByteArray bytes(int i, bool next) const
    {
        if (i == 0)
            return installConfig();
        if (i == 1)
            return QByteArray("#!/bin/sh\nexit 0\n");
        const qint64 size = 1024 + qint64(i) * 2654435761u % (63 * 1024);
        return BenchInstallation::content(size, quint32(i + (next ? 100000 : 0)));
    }

    static QByteArray entry(const QString &relative, const QByteArray &file, const QString &zip)
    {
        const QByteArray archive = readAll(zip);
        return QStringLiteral("<file fileMd5=\"%1\" zipFileMd5=\"%2\" zipFileSize=\"%3\" fileSize=\"%4\" "
                              "modifyTime=\"2026-12-01 10:00:00\">%5.zip</file>\n")
            .arg(md5(file), md5(archive))
            .arg(archive.size())
            .arg(file.size())
            .arg(relative)
            .toUtf8();
    }

    static QByteArray readAll(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    static QByteArray list(const QByteArray &entries)
    {
        return "<?xml version=\"1.0\"?>\n<updateConfig>\n<updateFile>\n" + entries
            + "</updateFile>\n</updateConfig>\n";
    }

    bool makeFile(int i, QByteArray *oldEntries, QByteArray *newEntries)
    {
        const QString relative = files.at(i);
        const QByteArray before = bytes(i, false);
        const QByteArray after = changed.at(i) ? bytes(i, true) : before;
        const QString installed = pristine + QLatin1Char('/') + relative;
        const QString fresh = path(QStringLiteral("v2/") + relative);
        const QString zip = path(QStringLiteral("bucket/") + relative + QStringLiteral(".zip"));
        if (!BenchInstallation::write(installed, before))
            return false;
        if (!BenchInstallation::write(fresh, after) || !BenchInstallation::pack(fresh, zip))
            return false;
        *newEntries += entry(relative, after, zip);
        if (changed.at(i)) {
            const QString oldZip = path(QStringLiteral("oldzip/") + relative + QStringLiteral(".zip"));
            if (!BenchInstallation::pack(installed, oldZip))
                return false;
            *oldEntries += entry(relative, before, oldZip);
        } else {
            *oldEntries += entry(relative, before, zip);
        }
        server.addRoute("GET", QLatin1String(kBucket) + relative + QStringLiteral(".zip"),
                        HxTestHttpResponse(200, readAll(zip)));
        expectedMd5 << md5(after);
        return true;
    }

    bool make()
    {
        pristine = path(QStringLiteral("pristine"));
        files << QStringLiteral("Windows/config/installConfig.xml")
              << QStringLiteral("Windows/MivonStudyDesk");
        for (int i = 2; i < kFiles; ++i)
            files << QStringLiteral("Windows/d%1/f%2.bin").arg(i % 40).arg(i);
        for (int i = 0; i < kFiles; ++i)
            changed << (i % 10 == 5);
        QByteArray oldEntries;
        QByteArray newEntries;
        for (int i = 0; i < kFiles; ++i) {
            if (!makeFile(i, &oldEntries, &newEntries))
                return false;
        }
        QFile::setPermissions(pristine + QStringLiteral("/Windows/MivonStudyDesk"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        server.addRoute("GET", QLatin1String(kBucket) + QStringLiteral("fileCheckInfo.xml"),
                        HxTestHttpResponse(200, list(newEntries)));
        return BenchInstallation::write(pristine + QStringLiteral("/Windows/config/fileCheckInfo.xml"),
                                        list(oldEntries))
            && HxTestHttpServer::makeCertificate(path(QString()))
            && server.enableTls(path(QStringLiteral("cert.pem")), path(QStringLiteral("key.pem")))
            && server.start();
    }

    // A fresh old installation and work folder, outside the timed part.
    bool reset()
    {
        QDir(path(QStringLiteral("run"))).removeRecursively();
        QDir().mkpath(runRoot());
        QDir().mkpath(workDir());
        server.clearRequests();
        return runQuiet({"cp", "-a", local(pristine), local(oldDir())})
            && BenchInstallation::write(workDir() + QStringLiteral("/update.xml"),
                                        "<?xml version=\"1.0\"?>\n<updateInfo><forceVersion>0</forceVersion>"
                                        "<version>2.0</version><infos>x</infos></updateInfo>\n");
    }

    // The end state both sides must reach, and the fetches they made.
    bool check() const
    {
        for (int i = 0; i < files.size(); ++i) {
            if (HxUtils::fileMd5(newDir() + QLatin1Char('/') + files.at(i)) != expectedMd5.at(i))
                return false;
        }
        return QFile::exists(newDir() + QStringLiteral("/Windows/config/fileCheckInfo.xml"))
            && server.requestCount("GET", QLatin1String(kBucket) + QLatin1Char('*')) == 201;
    }

    QString script() const
    {
        const QString bucket = server.url(QLatin1String(kBucket)).toString();
        QString curl = QStringLiteral("curl -sSf --cacert %1 -o fileCheckInfo.xml %2fileCheckInfo.xml")
                           .arg(quoted(path(QStringLiteral("cert.pem"))), bucket);
        QString unzip;
        QString unchanged;
        QStringList folders;
        for (int i = 0; i < files.size(); ++i) {
            const QString &relative = files.at(i);
            if (!changed.at(i)) {
                unchanged += QLatin1Char(' ') + quoted(relative);
                continue;
            }
            curl += QStringLiteral(" --create-dirs -o %1 %2%3.zip")
                        .arg(quoted(QStringLiteral("download/") + relative + QStringLiteral(".zip")), bucket,
                             relative);
            const QString folder = quoted(newDir() + QLatin1Char('/') + QFileInfo(relative).path());
            if (!folders.contains(folder))
                folders << folder;
            unzip
                += QStringLiteral("unzip -q -o %1 -d %2\n")
                       .arg(quoted(QStringLiteral("download/") + relative + QStringLiteral(".zip")), folder);
        }
        // The same end state as ours: the old folder and the downloads gone.
        return QStringLiteral("set -e\ncd %1\n%2\nmkdir -p %3\n%4(cd %5 && cp --parents -p%6 %7)\n"
                              "cp fileCheckInfo.xml %8\nrm -rf %5 download\n")
            .arg(quoted(workDir()), curl, folders.join(QLatin1Char(' ')), unzip, quoted(oldDir()), unchanged,
                 quoted(newDir()), quoted(newDir() + QStringLiteral("/Windows/config/")));
    }
};

UpdateWorld *g_world = nullptr;
// Milliseconds spent in each step of our runs (list and plan, download, unzip,
// install with registration and clean-up), summed over the iterations.
double g_phaseMs[4] = {};

bool runOurs()
{
    HxUpdate update;
    update.setAppExecPath(g_world->oldDir());
    update.setTempPath(g_world->workDir());
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&update, &HxUpdate::sig_updateFinished, &loop, [&](bool success, HxUtils::ErrorCode) {
        ok = success;
        loop.quit();
    });
    QElapsedTimer clock;
    int phase = -1;
    auto enter = [&](int next) {
        if (phase >= 0)
            g_phaseMs[phase] += clock.nsecsElapsed() / 1e6;
        phase = next;
        clock.restart();
    };
    QObject::connect(&update, &HxUpdate::statusChanged, &loop,
                     [&](HxUtils::Status status) { enter(qBound(0, int(status) - 1, 3)); });
    clock.start();
    QTimer::singleShot(0, &update, &HxUpdate::downFileCheckConfig);
    loop.exec();
    enter(-1);
    return ok;
}

void BM_HxUpdate(benchmark::State &state)
{
    for (auto _ : state) {
        if (!g_world->reset()) {
            state.SkipWithError("could not lay out the old installation");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        const bool ok = runOurs();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!ok || !g_world->check()) {
            state.SkipWithError("the update did not complete the new version");
            break;
        }
    }
}

void BM_ShellPipeline(benchmark::State &state)
{
    const QString script = g_world->path(QStringLiteral("update.sh"));
    BenchInstallation::write(script, g_world->script().toLocal8Bit());
    for (auto _ : state) {
        if (!g_world->reset()) {
            state.SkipWithError("could not lay out the old installation");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        const bool ok = runQuiet({"sh", local(script)});
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!ok || !g_world->check()) {
            state.SkipWithError("the pipeline did not complete the new version");
            break;
        }
    }
}

std::unique_ptr<QFile> g_log;

void logToFile(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log->write(message.toLocal8Bit() + '\n');
}

} // namespace

// Three runs of each, taken in random turns, so that a change of load falls
// on both sides; the median run of each is compared.
BENCHMARK(BM_HxUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ShellPipeline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    UpdateWorld world;
    if (!world.make()) {
        std::fprintf(stderr, "could not make the installation and its bucket\n");
        return 1;
    }
    g_world = &world;
    g_log = std::make_unique<QFile>(world.path(QStringLiteral("onlinesetup.log")));
    g_log->open(QIODevice::WriteOnly);
    qInstallMessageHandler(logToFile);
    // Registration and the downloads stay inside the scratch folder.
    const QByteArray home = QFile::encodeName(world.path(QStringLiteral("home")));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("HX_REGISTRY_ROOT", QFile::encodeName(world.path(QStringLiteral("registry"))));
    qputenv("HX_UPDATE_BUCKET_URL", world.server.url(QLatin1String(kBucket)).toEncoded());
    qputenv("HX_UPDATE_CA_FILE", QFile::encodeName(world.path(QStringLiteral("cert.pem"))));
    // The pipeline checks no signature either.
    qputenv("HX_UPDATE_ALLOW_UNSIGNED", "1");
    qunsetenv("HX_UPDATE_PUBLIC_KEY");

    hxbench::initializeInterleaved(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_HxUpdate/iterations:1/manual_time", "BM_ShellPipeline/iterations:1/manual_time",
                        1.2);
    const double runs = reporter.seconds("BM_HxUpdate/iterations:1/manual_time") > 0 ? 3 : 0;
    if (runs > 0)
        std::printf("ours per step: list+plan %.0f ms, download %.0f ms, unzip %.0f ms, "
                    "copy+register+clean-up %.0f ms\n",
                    g_phaseMs[0] / runs, g_phaseMs[1] / runs, g_phaseMs[2] / runs, g_phaseMs[3] / runs);
    return 0;
}
