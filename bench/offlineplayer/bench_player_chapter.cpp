// A chapter of 1,000 lessons opened in the player's lesson page beside a bare
// ListView over the same 1,000 lessons, both fed by the same
// "newapi/lesson/mixedlesson" answer from a web API on loopback. Two figures
// per side: the time from asking for the chapter to the first frame that shows
// its first row, and the growth of the process's peak memory from just before
// the window is made until the whole list has been filled and scrolled to its
// end. Each side runs in a process of its own (peak memory is per process),
// three times, alternating; the medians are compared. Under an X server of
// its own unless DISPLAY names one.
#include "benchmemory.h"
#include "benchxserver.h"
#include "hxdbmanager_p.h"
#include "hxplayermodule.h"
#include "hxtesthttpserver.h"
#include "hxwebapi.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLessons = 1000;

// Both windows show one of the program's tinted icons before the clock
// starts, as the main window's menu has when a chapter is opened: the
// tint's shaders are made once per process, not per page.
const char kPageScene[] = R"(
import QtQuick 2.12
import QtQuick.Window 2.5
import HxQuick.Controls 1.0
import "qrc:/MainWindow/CoursesView"
Window {
    width: 1280; height: 720; visible: true; color: "#f5f5f5"
    HxIconButton { x: 1250; y: 690; width: 24; height: 24; source: "qrc:/MainWindow/CoursesView/res/play.svg" }
    property alias page: page
    HxCatalogPage { id: page; anchors.fill: parent }
    function open(id) { page.courseId = id }
    function shown() { return page.shownRows() }
    function done() { return !page.busy }
    function toEnd() { page.listView.positionViewAtEnd() }
}
)";

// What a developer would write instead: one ListView over the title's
// lessons, a row of text per lesson.
const char kAnchorScene[] = R"(
import QtQuick 2.12
import QtQuick.Window 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0
Window {
    width: 1280; height: 720; visible: true; color: "#f5f5f5"
    HxIconButton { x: 1250; y: 690; width: 24; height: 24; source: "qrc:/MainWindow/CoursesView/res/play.svg" }
    HxLessonInfo { id: info }
    property var title: null
    Connections {
        target: info.lessonTitlesModel
        ignoreUnknownSignals: true
        function onModelReset() {
            var titles = info.lessonTitlesModel
            title = titles.rowCount() > 0 ? titles.data(titles.index(0, 0), 258) : null
        }
    }
    ListView {
        id: list
        anchors.fill: parent
        anchors.topMargin: 80
        model: title ? title.lessonsModel : null
        delegate: Text { x: 24; width: list.width - 48; height: 60; text: modelData.name }
    }
    function open(id) { info.downloadLessonTitles(id) }
    function shown() { return list.count > 0 && list.itemAtIndex(0) !== null }
    function done() { return true }
    function toEnd() { list.positionViewAtEnd() }
}
)";

QByteArray chapterReply()
{
    QJsonArray lessons;
    for (int i = 1; i <= kLessons; ++i) {
        lessons << QJsonObject {{"lesson_id", QString::number(10000 + i)},
                                {"lesson_name", QStringLiteral("第 %1 课 函数与极限").arg(i)},
                                {"lesson_type", "0"},
                                {"course_type", "2"},
                                {"course_id", "ch"},
                                {"parent_id", "ch"},
                                {"cid", "30"},
                                {"sequence", i},
                                {"video_length", "2710"},
                                {"url_download", QStringLiteral("http://127.0.0.1:1/v/%1").arg(i)}};
    }
    const QJsonObject title {{"course_id", "t1"}, {"catalog_name", "课时列表"}, {"list", lessons}};
    const QJsonObject reply {{"code", 0}, {"data", QJsonObject {{"lesson_list", QJsonArray {title}}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

bool call(QObject *window, const char *function, bool *result = nullptr)
{
    QVariant value;
    if (!QMetaObject::invokeMethod(window, function, Q_RETURN_ARG(QVariant, value)))
        return false;
    if (result)
        *result = value.toBool();
    return true;
}

// One side in this process: prints "<ms to the first row> <peak growth KiB>".
int runSide(const QString &side)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
    HxTestHttpServer server;
    if (!server.start())
        return 2;
    qputenv("HX_PLAYER_WEB_BASE_URL", server.url("/api").toString().toLatin1());
    qputenv("HX_PLAYER_RECORD_BASE_URL", server.url("/rec").toString().toLatin1());
    server.addRoute("POST", "/api/newapi/lesson/mixedlesson",
                    HxTestHttpResponse(200, chapterReply(), "application/json"));

    auto *api = new HxWebApi(qApp);
    api->setTicket(QStringLiteral("T-bench"));
    HxDBManagerPrivate::reopen(QStringLiteral("bench"));
    HxPlayerModule::registerTypes(QString());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(HX_STAGE_IMPORTS_DIR));
    QQmlComponent component(&engine);
    component.setData(side == QLatin1String("page") ? kPageScene : kAnchorScene, QUrl());
    // Let the process settle before the baseline.
    QTest::qWait(300);
    std::FILE *clear = std::fopen("/proc/self/clear_refs", "w");
    if (clear) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    const qulonglong baseline = statusKb("VmRSS:");

    QObject *created = component.create();
    auto *window = qobject_cast<QQuickWindow *>(created);
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 3;
    }
    if (!QTest::qWaitForWindowExposed(window))
        return 4;
    QTest::qWait(200);

    qint64 firstRowMs = -1;
    QElapsedTimer clock;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        bool shown = false;
        if (firstRowMs < 0 && call(window, "shown", &shown) && shown)
            firstRowMs = clock.elapsed();
    });
    clock.start();
    QMetaObject::invokeMethod(window, "open", Q_ARG(QVariant, QStringLiteral("ch")));
    while (firstRowMs < 0 && clock.elapsed() < 60000) {
        window->update();
        QTest::qWait(1);
    }
    bool done = false;
    while ((!call(window, "done", &done) || !done) && clock.elapsed() < 60000)
        QTest::qWait(5);
    call(window, "toEnd");
    QTest::qWait(500);
    const qulonglong peak = statusKb("VmHWM:");
    std::printf("%lld %llu\n", firstRowMs, peak > baseline ? peak - baseline : 0);
    std::fflush(stdout);
    // The figures are out; the store and the engine need no orderly end.
    std::_Exit(firstRowMs < 0 ? 5 : 0);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--side") == 0) {
        if (!benchx::prepareUnpacedRendering())
            return 1;
        QGuiApplication app(argc, argv);
        return runSide(QString::fromLatin1(argv[2]));
    }
    // The children share one X server: ours, unless DISPLAY names one.
    const char *display = getenv("DISPLAY");
    if ((!display || !*display) && !benchx::startXServer())
        return 1;
    QCoreApplication app(argc, argv);
    std::vector<double> time[2], memory[2];
    const char *sides[2] = {"page", "anchor"};
    for (int round = 0; round < 3; ++round) {
        for (int s = 0; s < 2; ++s) {
            qulonglong ms = 0, kb = 0;
            if (!childNumbers({"--side", sides[s]}, 120000, &ms, &kb)) {
                std::printf("the %s side did not finish\n", sides[s]);
                return 1;
            }
            std::printf("round %d %-6s first row %5llu ms, peak memory +%6.1f MiB\n", round + 1, sides[s], ms,
                        double(kb) / 1024.0);
            time[s].push_back(double(ms));
            memory[s].push_back(double(kb) / 1024.0);
        }
    }
    const double t0 = median(time[0]), t1 = median(time[1]);
    const double m0 = median(memory[0]), m1 = median(memory[1]);
    const double timeRatio = t1 > 0 ? t0 / t1 : 0;
    const double memoryRatio = m1 > 0 ? m0 / m1 : 0;
    std::printf("chapter of %d lessons, lesson page / ListView (medians of 3):\n", kLessons);
    std::printf("  time to the first section %.0f / %.0f ms = %.2f (target <= 2.0: %s)   "
                "peak memory growth %.1f / %.1f MiB = %.2f (target <= 2.0: %s)\n",
                t0, t1, timeRatio, timeRatio <= 2.0 ? "met" : "MISSED", m0, m1, memoryRatio,
                memoryRatio <= 2.0 ? "met" : "MISSED");
    return 0;
}
