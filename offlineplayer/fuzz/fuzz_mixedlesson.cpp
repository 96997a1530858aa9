// The mixedlesson reply handler on arbitrary bytes: wrong types, type-7
// containers without or with odd sub_files, extend_brisek texts of any kind;
// and its JSON reader against Qt's on the same bytes.
#include "hxdbmanager_p.h"
#include "hxlessoninfo.h"
#include "readsasqt.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

HxLessonInfo *page()
{
    static int argc = 1;
    static char name[] = "fuzz_player_mixedlesson";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir home;
    static HxLessonInfo *info = [] {
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        HxDBManagerPrivate::reopen(QStringLiteral("fuzz"));
        auto *lessons = new HxLessonInfo;
        lessons->downloadLessonTitles(QStringLiteral("chapter"));
        return lessons;
    }();
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HxLessonInfo *info = page();
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    checkReadsAsQt(body);
    info->handleReplyBody(body);
    info->getVideoPlaylist();
    info->getListToBeDownloaded();
    return 0;
}
