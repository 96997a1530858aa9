// The data.json import reader on arbitrary bytes: it must refuse what is not
// an export, and never write outside the download folder; its JSON reader
// must read the bytes as Qt's does.
#include "hxdataiothread_p.h"
#include "hxdbmanager_p.h"
#include "readsasqt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Scratch
{
    QTemporaryDir home;
    QString folder;
    QString downloads;
};

Scratch &scratch()
{
    static int argc = 1;
    static char name[] = "fuzz_player_datajson";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Scratch s;
    static const bool ready = [] {
        qputenv("XDG_DATA_HOME", s.home.path().toLocal8Bit());
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        HxDBManagerPrivate::reopen(QStringLiteral("fuzz"));
        s.folder = s.home.filePath(QStringLiteral("in"));
        s.downloads = s.home.filePath(QStringLiteral("dl"));
        QDir().mkpath(s.folder);
        QDir().mkpath(s.downloads);
        return true;
    }();
    Q_UNUSED(ready);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Scratch &s = scratch();
    checkReadsAsQt(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    QFile file(s.folder + QStringLiteral("/data.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    HxDataIOThread worker(s.folder, true, QStringLiteral("fuzz"), s.downloads);
    worker.run();
    // Everything written lies in the download folder or the store.
    const QStringList entries = QDir(s.home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry != QLatin1String("in") && entry != QLatin1String("dl")
            && entry != QLatin1String("fuzz_player_datajson"))
            std::abort();
    }
    return 0;
}
