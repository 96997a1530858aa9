// The courses.html reply handler on arbitrary bytes: deep nesting, wrong
// types, nodes that name themselves as their own ancestors. The store is
// open on a scratch user's file, so the rows are written too.
#include "hxcoursesinfo.h"
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>

namespace {

HxCoursesInfo *catalogue()
{
    static int argc = 1;
    static char name[] = "fuzz_player_courses";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir home;
    static HxCoursesInfo *courses = [] {
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        HxDBManagerPrivate::reopen(QStringLiteral("fuzz"));
        return new HxCoursesInfo;
    }();
    return courses;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    catalogue()->handleReplyBody(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
