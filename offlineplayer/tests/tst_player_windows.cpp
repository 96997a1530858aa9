// The staged HxOfflinePlayer as a learner meets it, against the web API on
// loopback under Xvfb: windows found, typed into and clicked with xdotool,
// looked at in screen grabs that stay behind in the test's output folder.
#include "hxtestffmpeg.h"
#include "playertestsupport.h"

#include <hxtestprocess.h>

#include <QBuffer>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QMutex>
#include <QScreen>
#include <QtTest>

#include <csignal>

using namespace playertest;

namespace {

// Server texts carry a picture of the peer: shown as markup, the window
// would fetch it, so a request for it proves a text rendered as HTML.
QString tracker(const HxTestHttpServer &server, const QString &what)
{
    return QStringLiteral("<img src=\"%1\">").arg(server.url("/tracker/" + what).toString());
}

QByteArray png(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
        < tolerance;
}

// Whether `colour` shows anywhere in `area`: borders and glyphs sit a pixel
// this way or that.
bool shows(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(QColor(image.pixel(x, y)), colour, 100))
                return true;
        }
    }
    return false;
}

QJsonObject chapter(const QString &id, const QString &name, const QString &type, const QString &expiry,
                    const QString &sequence = "1")
{
    return {{"course_id", id},     {"course_name", name},        {"sequence", sequence},
            {"course_type", type}, {"expired_date", expiry},     {"is_class", "1"},
            {"live_type", "l"},    {"sub_courses", QJsonArray()}};
}

QJsonObject lesson(const HxTestHttpServer &server, const QString &id, const QString &name, int sequence)
{
    return {{"lesson_id", id},      {"lesson_name", name},
            {"lesson_type", "0"},   {"course_type", "2"},
            {"course_id", "ch-ok"}, {"parent_id", "ch-ok"},
            {"cid", "30"},          {"sequence", sequence},
            {"video_length", "60"}, {"url_download", server.url("/v/" + id).toString()}};
}

} // namespace

class TestPlayerWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signWindowRefusesThenSignsIn();
    void mainWindowShowsTheHomePage();
    void coursesListChaptersAndRefuseWhatCannotOpen();
    void downloadAllActsOnceTwoAtATime();
    void videoWindowPlaysPausesAndClosesAfterTheRecord();
    void serverTextsNeverRenderAsMarkup();
    void importFolderDialogIsTheDesktopsFromHome();
    void switchUserRestartsOnTheSignWindow();
    void offlineDownloadIsRefusedWithTheWarning();

private:
    static bool xdotool(const QStringList &args, QString *output = nullptr);
    static bool type(const QString &text);
    static bool key(const QString &name);
    static bool click(const QString &window, int x, int y);
    QImage grab(const QString &window, const QString &name) const;
    bool waitFor(const QString &window, const QString &name,
                 const std::function<bool(const QImage &)> &accept, int timeout = 8000) const;
    bool waitForColour(const QString &window, const QString &name, const QPoint &point, const QColor &colour,
                       int timeout = 8000) const;
    QString findWindow(const QString &title, const QSize &size) const;
    QString log() const;
    int count(const QString &path) const;

    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
    QString m_artefacts;
    HxTestProcess m_player;
    QString m_main;
    QByteArray m_video;
    bool m_loginDown = false;
    QString m_restartedSign;
    qint64 m_restartedPid = 0;
};

bool TestPlayerWindows::xdotool(const QStringList &args, QString *output)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    const bool done = process.waitForFinished(45000) && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return done;
}

bool TestPlayerWindows::type(const QString &text)
{
    return xdotool({"type", "--delay", "40", text});
}

bool TestPlayerWindows::key(const QString &name)
{
    return xdotool({"key", name});
}

bool TestPlayerWindows::click(const QString &window, int x, int y)
{
    // "mousemove --sync" never returns when the pointer is there already;
    // a short pause lets the window see the motion before the press.
    return xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "sleep", "0.15",
                    "click", "1"});
}

QImage TestPlayerWindows::grab(const QString &window, const QString &name) const
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(window.toULongLong())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    image.save(m_artefacts + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Looks at each picture once: QTRY_* would evaluate a passed expression
// again, on a later picture.
bool TestPlayerWindows::waitFor(const QString &window, const QString &name,
                                const std::function<bool(const QImage &)> &accept, int timeout) const
{
    QElapsedTimer waited;
    waited.start();
    bool accepted = accept(grab(window, name));
    while (!accepted && waited.elapsed() < timeout) {
        QTest::qWait(80);
        accepted = accept(grab(window, name));
    }
    return accepted;
}

bool TestPlayerWindows::waitForColour(const QString &window, const QString &name, const QPoint &point,
                                      const QColor &colour, int timeout) const
{
    QColor seen;
    const bool found = waitFor(
        window, name,
        [&](const QImage &image) {
            seen = QColor(image.pixel(point));
            return std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                + std::abs(seen.blue() - colour.blue())
                < 24;
        },
        timeout);
    if (!found)
        qWarning() << name << point << "shows" << seen.name() << "instead of" << colour.name();
    return found;
}

// The sign window and the main window share their title: the size tells
// them apart.
QString TestPlayerWindows::findWindow(const QString &title, const QSize &size) const
{
    QElapsedTimer waited;
    waited.start();
    do {
        QString output;
        xdotool({"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')}, &output);
        for (const QString &id : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString geometry;
            xdotool({"getwindowgeometry", id}, &geometry);
            if (geometry.contains(QStringLiteral("Geometry: %1x%2").arg(size.width()).arg(size.height())))
                return id;
        }
        QTest::qWait(100);
    } while (waited.elapsed() < 30000);
    qWarning() << "no window" << title << size;
    return QString();
}

QString TestPlayerWindows::log() const
{
    return m_player.report();
}

int TestPlayerWindows::count(const QString &path) const
{
    return m_server.requestCount("GET", path);
}

void TestPlayerWindows::initTestCase()
{
    m_artefacts = qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/test-output/tst_player_windows");
    QDir(m_artefacts).removeRecursively();
    QVERIFY(QDir().mkpath(m_artefacts));
    configure(m_server, m_dir.filePath("machine-id"));
    QVERIFY(m_server.start());

    HxTestMediaOptions options;
    options.seconds = 20;
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_dir.filePath("lesson.mp4"), options, &error), qPrintable(error));
    QFile video(m_dir.filePath("lesson.mp4"));
    QVERIFY(video.open(QIODevice::ReadOnly));
    m_video = video.readAll();

    m_server.addHandler("POST", "/api/newapi/login.html", [this](const HxTestHttpRequest &request) {
        if (m_loginDown)
            return HxTestHttpResponse(503, "down", "text/plain");
        if (bodyOf(request).value("password").toString() == "good")
            return reply(QJsonObject {{"ticket", "T-1"}});
        return reply(QJsonObject(), 17, "令牌无效");
    });
    const QString banner = m_server.url("/pic/banner.png").toString();
    m_server.addRoute("GET", "/pic/banner.png",
                      HxTestHttpResponse(200, png({980, 175}, "#22aa44"), "image/png"));
    m_server.addRoute(
        "POST", "/api/newapi/ads",
        reply(QJsonObject {{"banners",
                            QJsonArray {QJsonObject {{"alt", tracker(m_server, "alt")},
                                                     {"imageurl", banner},
                                                     {"linkurl", "http://127.0.0.1:1/banner"}}}},
                           {"topAds", QJsonArray()}}));
    m_server.addRoute("POST", "/api/newapi/news",
                      reply(QJsonArray {QJsonObject {{"title", "考试通知 " + tracker(m_server, "news")},
                                                     {"url", "http://n/1"}}}));
    const QJsonArray chapters {chapter("ch-web", "网页章节", "0", "4102444800", "2"),
                               chapter("ch-old", "过期章节", "2", "1", "3"),
                               chapter("ch-ok", "第一章 " + tracker(m_server, "chapter"), "2", "4102444800")};
    QJsonObject course = chapter("c1", "高等数学 " + tracker(m_server, "course"), "2", "4102444800");
    course.insert("sub_courses",
                  QJsonArray {QJsonObject {{"course_id", "P"},
                                           {"course_name", "第一部分"},
                                           {"sequence", "0"},
                                           {"course_type", "2"},
                                           {"expired_date", "4102444800"},
                                           {"is_class", "1"},
                                           {"sub_courses", chapters}}});
    m_server.addRoute("POST", "/api/newapi/courses.html",
                      reply(QJsonObject {{"course_id", ""}, {"sub_courses", QJsonArray {course}}}));
    QJsonArray lessons;
    for (int i = 1; i <= 4; ++i)
        lessons << lesson(m_server, QString::number(i),
                          QStringLiteral("视频课 %1 ").arg(i) + tracker(m_server, "l"), i);
    // A document: Download All leaves it to its own button.
    QJsonObject document = lesson(m_server, "5", QStringLiteral("讲义"), 5);
    document.insert("lesson_type", "1");
    document.insert("url_download", m_server.url("/d/5").toString());
    lessons << document;
    m_server.addRoute(
        "POST", "/api/newapi/lesson/mixedlesson",
        reply(QJsonObject {{"lesson_list",
                            QJsonArray {QJsonObject {
                                {"course_id", "ch-ok"}, {"catalog_name", "课时列表"}, {"list", lessons}}}}}));
    m_server.addRoute("GET", "/v/*", HxTestHttpResponse(200, m_video, "video/mp4").withDelay(900));
    m_server.addRoute("POST", "/rec/*", reply(QJsonObject()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"no_proxy", "NO_PROXY"})
        environment.insert(QLatin1String(name), QStringLiteral("127.0.0.1,localhost"));
    m_player.setProcessEnvironment(environment);
    m_player.setLogFile(m_artefacts + "/player.out");
    QVERIFY(m_player.startAndWait(
        qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/HxOfflinePlayer"), {}));
}

void TestPlayerWindows::cleanupTestCase()
{
    m_player.stop();
    // The program started this one itself, on "Switch User".
    if (m_restartedPid > 0)
        ::kill(pid_t(m_restartedPid), SIGTERM);
}

// An empty store: the name field has the focus. A refused token shows the
// reply's text in red under the fields; the spaces typed into the token
// never reach the peer.
void TestPlayerWindows::signWindowRefusesThenSignsIn()
{
    const QString sign = findWindow("HxOfflinePlayer", {400, 435});
    QVERIFY2(!sign.isEmpty(), qPrintable(log()));
    QVERIFY(waitForColour(sign, "01-sign", {200, 345}, "#ff5722"));
    QVERIFY(type("alice"));
    QVERIFY(key("Tab"));
    QVERIFY(type("b a d"));
    QVERIFY(key("Return"));
    QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/login.html"), 1);
    const QJsonObject body = bodyOf(m_server.requests("POST", "/api/newapi/login.html").at(0));
    QCOMPARE(body.value("user_name").toString(), QString("alice"));
    QCOMPARE(body.value("password").toString(), QString("bad"));
    QVERIFY(waitFor(sign, "02-refused", [](const QImage &image) {
        for (int x = 70; x < 330; ++x) {
            for (int y = 252; y < 282; ++y) {
                const QColor c(image.pixel(x, y));
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        }
        return false;
    }));

    // Automatic sign-in on, for the start after "Switch User".
    QVERIFY(click(sign, 260, 301));
    QVERIFY(waitFor(sign, "02-auto-login", [](const QImage &image) {
        return shows(image, {252, 297, 4, 8}, "#ff5722");
    }));
    // Select the token and type the right one over it.
    QVERIFY(click(sign, 200, 222));
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(type("good"));
    QVERIFY(key("Return"));
    m_main = findWindow("HxOfflinePlayer", {1280, 720});
    QVERIFY2(!m_main.isEmpty(), qPrintable(log()));
    QString visible;
    xdotool({"search", "--onlyvisible", "--name", "^HxOfflinePlayer$"}, &visible);
    QCOMPARE(visible.split('\n', Qt::SkipEmptyParts).size(), 1);
}

// The served banner fills the banner card; the news title shows.
void TestPlayerWindows::mainWindowShowsTheHomePage()
{
    QVERIFY(!m_main.isEmpty());
    QVERIFY(waitForColour(m_main, "03-home", {748, 230}, "#22aa44", 15000));
}

// The course card opens on its chapters: the section title, a chapter the
// player cannot show (its button disabled) and an expired one (refused with
// the warning).
void TestPlayerWindows::coursesListChaptersAndRefuseWhatCannotOpen()
{
    QVERIFY(!m_main.isEmpty());
    QVERIFY(click(m_main, 100, 278));
    QVERIFY(waitForColour(m_main, "04-courses", {700, 124}, "#59B2A8"));
    QVERIFY(click(m_main, 1180, 160));
    // An enabled "Study" has the primary border, the disabled one a grey one.
    QVERIFY(waitFor(m_main, "05-chapters", [](const QImage &image) {
        return shows(image, {1140, 288, 30, 5}, "#ff5722") && !shows(image, {1140, 340, 90, 20}, "#ff5722");
    }));

    QVERIFY(click(m_main, 1185, 410));
    const QString warning = findWindow(QStringLiteral("该课程已过期"), {420, 200});
    QVERIFY(!warning.isEmpty());
    grab(warning, "06-expired");
    QVERIFY(click(warning, 348, 158));
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool({"search", "--onlyvisible", "--name", QStringLiteral("^该课程已过期$")}),
                             10000);

    QVERIFY(click(m_main, 1185, 290));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("POST", "/api/newapi/lesson/mixedlesson"), 1, 8000);
}

// Download All hands the lessons to the download list, which keeps two at
// the peer at a time; a second click within 500 ms does nothing. The rows
// end with the play icon.
void TestPlayerWindows::downloadAllActsOnceTwoAtATime()
{
    QVERIFY(!m_main.isEmpty());
    // The lesson page has slid in, with its title.
    QVERIFY(waitFor(m_main, "07-lessons", [](const QImage &image) {
        return shows(image, {238, 70, 4, 20}, "#ff5722") && near(QColor(image.pixel(700, 147)), "#ffffff");
    }));
    // The title comes open, its rows with the download icon.
    QVERIFY(waitFor(m_main, "08-lesson-rows", [](const QImage &image) {
        return shows(image, {1170, 380, 14, 14}, "#737885");
    }));
    QVERIFY(xdotool({"mousemove", "--window", m_main, "1190", "80", "sleep", "0.15", "click", "--repeat", "2",
                     "--delay", "150", "1"}));
    QTest::qWait(600);
    int started = 0;
    for (const HxTestHttpRequest &request : m_server.requests())
        started += request.path.startsWith("/v/") ? 1 : 0;
    QVERIFY2(started == 2, qPrintable(QString::number(started) + log()));
    grab(m_main, "09-downloading");
    for (int i = 1; i <= 4; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(count("/v/" + QString::number(i)), 1, 15000);
    // The last row's play icon: a filled disc, so its left side is grey.
    QVERIFY(waitForColour(m_main, "10-downloaded", {1169, 386}, "#737885", 15000));
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(count("/v/" + QString::number(i)), 1);
}

// Play on a downloaded row opens the video window on that lesson alone:
// both arrows disabled, the time running, Space pausing; closing sends the
// learning record and the window goes once the reply is in.
void TestPlayerWindows::videoWindowPlaysPausesAndClosesAfterTheRecord()
{
    QVERIFY(!m_main.isEmpty());
    QVERIFY(click(m_main, 1177, 206));
    const QString player = findWindow(QStringLiteral("视频课 1 .*"), {1280, 720});
    QVERIFY2(!player.isEmpty(), qPrintable(log()));
    // The arrows are grey, the play button white; then the pause icon's gap
    // (the panel's own colour) shows once the lesson plays.
    QVERIFY(waitFor(player, "11-player", [](const QImage &image) {
        return near(QColor(image.pixel(30, 700)), "#666670", 40)
            && near(QColor(image.pixel(100, 700)), "#666670", 40)
            && near(QColor(image.pixel(65, 700)), "#2E2E36", 40) && shows(image, {58, 690, 6, 20}, "#ffffff");
    }));
    QTest::qWait(300);
    QVERIFY(xdotool({"key", "--window", player, "space"}));
    QVERIFY(waitFor(player, "12-paused",
                    [](const QImage &image) { return near(QColor(image.pixel(65, 700)), "#ffffff", 60); }));
    const int records = m_server.requestCount();
    QVERIFY(click(player, 1260, 20));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount() > records, 8000);
    bool recorded = false;
    for (const HxTestHttpRequest &request : m_server.requests())
        recorded = recorded || request.path.startsWith("/rec/");
    QVERIFY(recorded);
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool({"search", "--onlyvisible", "--name", QStringLiteral("^视频课 1 ")}),
                             10000);
}

void TestPlayerWindows::serverTextsNeverRenderAsMarkup()
{
    for (const HxTestHttpRequest &request : m_server.requests())
        QVERIFY2(!request.path.startsWith("/tracker/"), qPrintable(request.path));
}

// Import's folder dialog is the desktop's (GTK's, through the platform
// theme the program picks where nothing else picked one), titled in Chinese,
// and starts in the home folder: accepting it as it opens imports what the
// home folder holds.
void TestPlayerWindows::importFolderDialogIsTheDesktopsFromHome()
{
    QVERIFY(!m_main.isEmpty());
    const QString home = QDir::homePath();
    const QJsonObject data {
        {"username", "alice"},
        {"download", QJsonArray {QJsonObject {{"lesson_id", "home-1"}, {"save_path", "D:/x/home-marker.mp4"}}}}};
    QFile json(home + "/data.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(data).toJson());
    json.close();
    QFile marker(home + "/home-marker.mp4");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("from home");
    marker.close();

    QVERIFY(click(m_main, 108, 574));
    QString dialog;
    QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^导入$"}, &dialog) && !dialog.isEmpty(),
                             10000);
    dialog = dialog.split('\n').first();
    QTest::qWait(300);
    grab(dialog, "20-import");
    QVERIFY(click(dialog, 594, 110));
    QString chooser;
    QTRY_VERIFY_WITH_TIMEOUT(
        xdotool({"search", "--onlyvisible", "--name", "^选择文件夹$"}, &chooser) && !chooser.isEmpty(), 15000);
    chooser = chooser.split('\n').first();
    QTest::qWait(1500);
    grab(chooser, "21-folder-dialog");
    // GTK marks its windows; Qt's own widget dialog carries no such mark.
    QProcess xprop;
    xprop.start("xprop", {"-id", chooser, "_GTK_THEME_VARIANT"});
    QVERIFY(xprop.waitForFinished(10000));
    const QString variant = QString::fromUtf8(xprop.readAllStandardOutput());
    QVERIFY2(variant.startsWith("_GTK_THEME_VARIANT(UTF8_STRING)"), qPrintable(variant));
    QVERIFY(xdotool({"key", "--window", chooser, "Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool({"search", "--onlyvisible", "--name", "^选择文件夹$"}), 10000);
    grab(dialog, "22-import-chosen");
    QVERIFY(click(dialog, 325, 199));
    QString landed;
    QTRY_VERIFY_WITH_TIMEOUT(!(landed = [] {
        QDirIterator files(qEnvironmentVariable("XDG_DATA_HOME"), {"home-marker.mp4"}, QDir::Files,
                           QDirIterator::Subdirectories);
        return files.hasNext() ? files.next() : QString();
    }()).isEmpty(), 10000);
    grab(dialog, "23-imported");
    QFile copied(landed);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("from home"));
    // Application-modal: left open, it would keep the later clicks away.
    QVERIFY(click(dialog, 630, 20));
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool({"search", "--onlyvisible", "--name", "^导入$"}), 10000);
}

// The running program starts itself again with "--switchUser" alone and
// ends cleanly a second later; the new one shows the sign window and, auto
// sign-in set or not, does not sign in by itself.
void TestPlayerWindows::switchUserRestartsOnTheSignWindow()
{
    QVERIFY(!m_main.isEmpty());
    const int logins = m_server.requestCount("POST", "/api/newapi/login.html");
    QVERIFY(click(m_main, 108, 678));
    QVERIFY(m_player.waitForFinished(15000));
    QCOMPARE(m_player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_player.exitCode(), 0);

    m_restartedSign = findWindow("HxOfflinePlayer", {400, 435});
    QVERIFY(!m_restartedSign.isEmpty());
    QString pid;
    QVERIFY(xdotool({"getwindowpid", m_restartedSign}, &pid));
    m_restartedPid = pid.toLongLong();
    QVERIFY(m_restartedPid > 0);
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(m_restartedPid));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(arguments.value(0))).fileName(), QString("HxOfflinePlayer"));
    QCOMPARE(arguments.mid(1), (QList<QByteArray> {"--switchUser", ""}));
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(m_restartedPid)).symLinkTarget(),
             QFileInfo(qEnvironmentVariable("HX_STAGE_DIR") + "/Windows").canonicalFilePath());
    QTest::qWait(2500);
    grab(m_restartedSign, "13-switched");
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/login.html"), logins);
    QString visible;
    xdotool({"search", "--onlyvisible", "--name", "^HxOfflinePlayer$"}, &visible);
    QCOMPARE(visible.split('\n', Qt::SkipEmptyParts), QStringList {m_restartedSign});
}

// With the server away the learner signs in on this machine's record; the
// document's download button then only warns.
void TestPlayerWindows::offlineDownloadIsRefusedWithTheWarning()
{
    QVERIFY(!m_restartedSign.isEmpty());
    m_loginDown = true;
    const int logins = m_server.requestCount("POST", "/api/newapi/login.html");
    // The remembered token fills the field: "Sign In" alone.
    QVERIFY(click(m_restartedSign, 200, 344));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("POST", "/api/newapi/login.html"), logins + 1, 8000);
    const QString main = findWindow("HxOfflinePlayer", {1280, 720});
    QVERIFY(!main.isEmpty());
    QVERIFY(click(main, 100, 278));
    QVERIFY(waitForColour(main, "14-offline-courses", {700, 124}, "#59B2A8"));
    QVERIFY(click(main, 1180, 160));
    QVERIFY(waitFor(main, "15-offline-chapters",
                    [](const QImage &image) { return shows(image, {1140, 288, 30, 5}, "#ff5722"); }));
    QVERIFY(click(main, 1185, 290));
    QVERIFY(waitFor(main, "15-offline-lessons", [](const QImage &image) {
        return shows(image, {1170, 440, 14, 14}, "#737885");
    }));
    const int documents = count("/d/5");
    QVERIFY(click(main, 1177, 446));
    const QString warning = findWindow(QStringLiteral("当前处于离线状态，请联网后下载"), {420, 200});
    QVERIFY(!warning.isEmpty());
    grab(warning, "16-offline-warning");
    QTest::qWait(500);
    QCOMPARE(count("/d/5"), documents);
}

QTEST_MAIN(TestPlayerWindows)
#include "tst_player_windows.moc"
