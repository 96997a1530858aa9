// The uninstaller's folder removal against rm -rf. Each iteration removes a
// fresh copy of one template tree (2,000 files of 1 to 64 KiB in 40 folders
// and one file of 200 MB), made with cp -a outside the timed part. Ours runs
// as the engine runs it: the remover on the global pool, its progress
// queued to this (the GUI) thread, the time taken when rmFinished arrives
// here. The signals that reach this thread are counted per second.
#include "benchprocess.h"
#include "hxremovedir.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

QTemporaryDir *g_dir = nullptr;
double g_signalsPerSecond = 0;

QString templateTree()
{
    return g_dir->filePath(QStringLiteral("template"));
}

bool makeTemplate()
{
    const QString root = templateTree();
    QByteArray bytes(64 * 1024, 'x');
    for (int i = 0; i < 2000; ++i) {
        const QString folder = QStringLiteral("%1/Windows/d%2").arg(root).arg(i % 40);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/f%1.bin").arg(i));
        const qint64 size = 1024 + qint64(i) * 2654435761u % (63 * 1024);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.constData(), size) != size)
            return false;
    }
    QFile big(root + QStringLiteral("/Windows/big.bin"));
    if (!big.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(1 << 20, 'b');
    for (int m = 0; m < 200; ++m)
        big.write(block);
    return big.flush();
}

std::string freshCopy(const char *name)
{
    const std::string copy = QFile::encodeName(g_dir->filePath(QLatin1String(name))).toStdString();
    runQuiet({"rm", "-rf", copy});
    runQuiet({"cp", "-a", QFile::encodeName(templateTree()).toStdString(), copy});
    runQuiet({"sync"});
    return copy;
}

void BM_HxRemoveDir(benchmark::State &state)
{
    qint64 received = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string copy = freshCopy("ours");
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        auto *remover = new HxRemoveDir;
        remover->setPath(QFile::decodeName(copy.c_str()));
        QEventLoop loop;
        bool success = false;
        QObject::connect(remover, &HxRemoveDir::progress, &loop, [&received] { ++received; });
        QObject::connect(remover, &HxRemoveDir::rmFinished, &loop, [&](bool ok) {
            success = ok;
            loop.quit();
        });
        QThreadPool::globalInstance()->start(remover);
        loop.exec();
        const double elapsed = clock.nsecsElapsed() / 1e9;
        seconds += elapsed;
        state.SetIterationTime(elapsed);
        if (!success)
            state.SkipWithError("the remover left something behind");
    }
    g_signalsPerSecond = seconds > 0 ? double(received) / seconds : 0;
}

void BM_RmRf(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string copy = freshCopy("theirs");
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        if (!runQuiet({"rm", "-rf", copy}))
            state.SkipWithError("rm failed");
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}

} // namespace

BENCHMARK(BM_HxRemoveDir)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RmRf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTemporaryDir dir;
    g_dir = &dir;
    if (!makeTemplate()) {
        std::fprintf(stderr, "could not make the installation\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_HxRemoveDir/iterations:5/manual_time", "BM_RmRf/iterations:5/manual_time", 2.0);
    std::printf("progress signals reaching the GUI thread: %.0f per second\n", g_signalsPerSecond);
    return 0;
}
