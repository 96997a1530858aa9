// Data export and import: data.json and the files beside it, the folder
// checks, an import by the same user and by another, and files that are not
// an export.
#include "hxaccountmanager.h"
#include "hxdataiomanager.h"
#include "hxdataiothread_p.h"
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxofflineplayer.h"
#include "hxsettingsinfo.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace playertest;

namespace {

// A file that cannot be opened or parsed gives an empty object, so the comparisons that follow
// fail instead of crashing.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Replaces what the file held. The folder has to exist already, and the data is flushed when the
// QFile goes out of scope, before the caller starts an import.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
}

} // namespace

// One signed-in player, one store and one download folder serve all tests, so rows and files pile
// up. Each test therefore uses ids and file names of its own, and the export test, which reads the
// first row of each table, stands before the imports.
class TestPlayerDataIO : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportFolderChecks();
    void exportWritesTheMembersAndTheFiles();
    void importBySameUserLandsInTheDownloadFolder();
    void anotherUsersFolderChangesNothing();
    void importFollowsNoLinkOutOfTheFolder_data();
    void importFollowsNoLinkOutOfTheFolder();
    void importConvertsTheMembers_data();
    void importConvertsTheMembers();
    void filesThatAreNotAnExport_data();
    void filesThatAreNotAnExport();
    void exportThatCannotWriteFails();
    void lastSegments_data();
    void lastSegments();

private:
    // True only for a run that was accepted, finished as Complete, let the event loop turn
    // meanwhile and cleared the save path.
    bool run(HxDataIOManager &manager, const QString &folder, bool isExport);

    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
    // Declared after the server and the folder, so it is destroyed before them.
    std::unique_ptr<HxOfflinePlayer> m_kernel;
    QString m_downloads;
};

// The server is not started, so signIn() has to succeed against the account record saved in the
// block below. That record must be in place before the player is constructed and signed in.
void TestPlayerDataIO::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    new HxWebApi(QCoreApplication::instance());
    {
        HxAccountManager accounts;
        accounts.setUsername("olga");
        accounts.setPassword("pw");
        accounts.updataAccountInfo();
    }
    m_kernel = std::make_unique<HxOfflinePlayer>(QString());
    HxDBManagerPrivate::reopen("olga");
    m_kernel->signIn("olga", "pw");
    // Signing in completes through the event loop, so the status is polled; the download path is
    // read only after that.
    QTRY_COMPARE(m_kernel->status(), HxOfflinePlayer::SignedIn);
    m_downloads = m_kernel->settings()->downloadPath();
    HxDBManager *store = HxDBManager::instance();
    store->insertCourse({{"course_id", "c1"},
                         {"course_name", "C"},
                         {"expired_date", "4102444800"},
                         {"sequence", 2},
                         {"is_class", true}});
    store->insertCatalog({{"catalog_id", "k1"}, {"parent_id", "c1"}, {"sequence", 1}, {"is_class", true}});
    // "weight" is not among the members an export carries; the export test checks that it is left
    // out.
    store->insertLessonTitle({{"catalog_id", "t1"},
                              {"catalog_name", "T"},
                              {"lesson_count", 2},
                              {"parent_id", "k1"},
                              {"weight", "not carried"}});
    store->insertLesson({{"lesson_id", "l1"},
                         {"lesson_type", "0_2"},
                         {"sequence", 1},
                         {"video_length", 60},
                         {"is_download", 3}});
    writeFile(m_downloads + "/l1_Intro.mp4", "video bytes");
    // The odd spellings are the real names: data.json and the table columns use them too, so
    // correcting one here would lose the value.
    store->insertDownload({{"lesson_id", "l1"},
                           {"file_name", "l1_Intro.mp4"},
                           {"save_path", m_downloads + "/l1_Intro.mp4"},
                           {"downlaod_time", 1700000000123LL},
                           {"current_postion", 30},
                           {"totle_time", 60},
                           {"last_time", 1700000000456LL},
                           {"parent_id", "c1_k1_t1"}});
}

// Sets the folder, starts the work and waits up to ten seconds for its end. A folder refused by
// setSavePath() returns at once, as nothing would ever change the status afterwards.
bool TestPlayerDataIO::run(HxDataIOManager &manager, const QString &folder, bool isExport)
{
    manager.setSavePath(folder, isExport);
    if (manager.ioStatus() == HxDataIOManager::Error)
        return false;
    QSignalSpy status(&manager, &HxDataIOManager::ioStatusChanged);
    // The GUI thread stays live meanwhile: its timers keep firing.
    int ticks = 0;
    // Ticks can only be counted while the event loop runs. If the work blocked this thread, the
    // count would stay 0 and the run would be reported as failed.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);
    isExport ? manager.exportData() : manager.importData();
    // The QTRY macro leaves its function with a plain return, which does not compile in one that
    // returns bool. Inside the lambda it only ends the lambda, and the status check below then
    // gives false after a timeout.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(manager.ioStatus() == HxDataIOManager::Complete
                                     || manager.ioStatus() == HxDataIOManager::Error,
                                 10000);
    }();
    return ticks > 0 && manager.ioStatus() == HxDataIOManager::Complete && manager.savePath().isEmpty();
}

// Tries one folder per refusal: below the desktop, absent, and not empty. The desktop folder is
// created first so that it is not refused merely for being absent.
void TestPlayerDataIO::exportFolderChecks()
{
    HxDataIOManager manager;
    QSignalSpy desktop(&manager, &HxDataIOManager::pathCannotBeDesktop);
    QSignalSpy missing(&manager, &HxDataIOManager::pathNotExist);
    QSignalSpy notEmpty(&manager, &HxDataIOManager::pathIsNotEmpty);
    const QString desk = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/out";
    QDir().mkpath(desk);
    manager.setSavePath(desk, true);
    manager.setSavePath(m_dir.filePath("absent"), true);
    QDir().mkpath(m_dir.filePath("full"));
    writeFile(m_dir.filePath("full/x"), "x");
    manager.setSavePath(m_dir.filePath("full"), true);
    QCOMPARE(desktop.count() + missing.count() + notEmpty.count(), 3);
    QCOMPARE(manager.ioStatus(), HxDataIOManager::Error);
    QCOMPARE(manager.savePath(), QString());
    // A folder holding nothing but a dot file still counts as empty and is accepted for an export.
    QDir().mkpath(m_dir.filePath("hidden"));
    writeFile(m_dir.filePath("hidden/.keep"), "");
    manager.setSavePath(m_dir.filePath("hidden"), true);
    QCOMPARE(manager.savePath(), m_dir.filePath("hidden"));
    // The same filled folder that an export refuses is accepted for an import, which needs files
    // to read.
    manager.setSavePath(m_dir.filePath("full"), false);
    QCOMPARE(manager.savePath(), m_dir.filePath("full"));
}

// Checks the JSON type of the members as well as their values, since whoever reads the export
// depends on both. The types are fixed per table and do not follow the type that was inserted.
void TestPlayerDataIO::exportWritesTheMembersAndTheFiles()
{
    const QString folder = m_dir.filePath("export");
    QDir().mkpath(folder);
    HxDataIOManager manager;
    QSignalSpy ended(&manager, &HxDataIOManager::endExport);
    QVERIFY(run(manager, folder, true));
    QCOMPARE(ended.count(), 1);
    const QJsonObject data = readJson(folder + "/data.json");
    QCOMPARE(data.value("username").toString(), QString("olga"));
    const QJsonObject course = data.value("course").toArray().at(0).toObject();
    QVERIFY(course.value("expired_date").isString());
    QCOMPARE(course.value("expired_date").toString(), QString("4102444800"));
    QVERIFY(course.value("sequence").isDouble());
    // The same member differs by table: is_class is a number in a course and a boolean in a
    // catalog entry.
    QVERIFY(course.value("is_class").isDouble());
    const QJsonObject catalog = data.value("catalog").toArray().at(0).toObject();
    QVERIFY(catalog.value("is_class").isBool());
    QVERIFY(catalog.value("sequence").isDouble());
    const QJsonObject title = data.value("lessonTitle").toArray().at(0).toObject();
    QCOMPARE(title.keys(), QStringList({"catalog_id", "catalog_name", "lesson_count", "parent_id"}));
    // Inserted as the number 2, but written as text.
    QVERIFY(title.value("lesson_count").isString());
    const QJsonObject lesson = data.value("lesson").toArray().at(0).toObject();
    QVERIFY(lesson.value("is_download").isDouble());
    QVERIFY(lesson.value("lesson_type").isString());
    const QJsonObject download = data.value("download").toArray().at(0).toObject();
    // A time in milliseconds is far below 2^53, so a double holds it exactly and the comparison
    // may be exact.
    QCOMPARE(download.value("downlaod_time").toDouble(), 1700000000123.0);
    QVERIFY(download.value("current_postion").isDouble());
    QVERIFY(download.value("save_path").isString());
    // "video bytes" is 11 bytes long, so the whole file was copied.
    QCOMPARE(QFile(folder + "/l1_Intro.mp4").size(), qint64(11));
    // The folder is no longer empty after the export, so a second one into it is refused.
    HxDataIOManager again;
    again.setSavePath(folder, true);
    QCOMPARE(again.ioStatus(), HxDataIOManager::Error);
}

// The folders in save_path belong to the exporting machine. Only the last segment counts:
// "D:\lessons\12_intro.mp4" becomes 12_intro.mp4, which is looked up beside data.json and stored
// under this user's download folder.
void TestPlayerDataIO::importBySameUserLandsInTheDownloadFolder()
{
    const QString folder = m_dir.filePath("import");
    QDir().mkpath(folder);
    const QJsonObject data {
        {"username", "olga"},
        {"lesson", QJsonArray {QJsonObject {{"lesson_id", "l9"}, {"is_download", 3}, {"video_length", 5}}}},
        {"download",
         QJsonArray {QJsonObject {{"lesson_id", "l9"},
                                  {"save_path", "D:\\lessons\\12_intro.mp4"},
                                  {"totle_time", 5},
                                  {"last_time", 1700000000999.0}},
                     QJsonObject {{"lesson_id", "evil"}, {"save_path", "/x/.."}},
                     QJsonObject {{"lesson_id", "l8"}, {"save_path", "E:/a/../b/8.mp4"}}}}};
    writeFile(folder + "/data.json", QJsonDocument(data).toJson());
    writeFile(folder + "/12_intro.mp4", "twelve");
    HxDataIOManager manager;
    QSignalSpy ended(&manager, &HxDataIOManager::endImport);
    QVERIFY(run(manager, folder, false));
    QCOMPARE(ended.count(), 1);
    HxDBManager *store = HxDBManager::instance();
    QCOMPARE(store->getSavePath("l9"), m_downloads + "/12_intro.mp4");
    // The segments before the name, ".." among them, are dropped. The row is stored although the
    // folder holds no 8.mp4.
    QCOMPARE(store->getSavePath("l8"), m_downloads + "/8.mp4");
    // The path ends in "..", which yields no file name, so this row is left out while the rest of
    // the import goes on.
    QCOMPARE(store->getSavePath("evil"), QString());
    QFile copied(m_downloads + "/12_intro.mp4");
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("twelve"));
    QCOMPARE(store->getLesson("l9").value("is_download").toInt(), 3);
}

// The user name in data.json must be that of the signed-in user. A mismatch has a signal of its
// own, apart from importFileError, and ends in Error without adding the course.
void TestPlayerDataIO::anotherUsersFolderChangesNothing()
{
    const QString folder = m_dir.filePath("other-user");
    QDir().mkpath(folder);
    writeFile(folder + "/data.json",
              QJsonDocument(QJsonObject {{"username", "pete"},
                                         {"course", QJsonArray {QJsonObject {{"course_id", "intruder"}}}}})
                  .toJson());
    const int before = HxDBManager::instance()->getCourseListJson().size();
    HxDataIOManager manager;
    QSignalSpy mismatch(&manager, &HxDataIOManager::accountMismatch);
    QVERIFY(!run(manager, folder, false));
    QCOMPARE(mismatch.count(), 1);
    QCOMPARE(manager.ioStatus(), HxDataIOManager::Error);
    QCOMPARE(HxDBManager::instance()->getCourseListJson().size(), before);
}

void TestPlayerDataIO::importFollowsNoLinkOutOfTheFolder_data()
{
    // The lesson file of the import is a link to `target`, relative to the
    // import folder; `copied` says whether its bytes may reach the downloads.
    QTest::addColumn<QString>("target");
    // Whether the link holds the target as written or as an absolute path; a relative one is
    // resolved from the folder the link lies in.
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("copied");
    QTest::newRow("absolute link out") << "../secret" << false << false;
    QTest::newRow("relative link out") << "../secret" << true << false;
    // hop lies inside the folder but is itself a link to ../secret, so looking at the first target
    // alone would not be enough.
    QTest::newRow("link to a link out") << "hop" << true << false;
    // Links as such are not refused: where the chain ends decides, as this row and the next show.
    QTest::newRow("link into a subfolder") << "sub/real.mp4" << true << true;
    QTest::newRow("absolute link inside") << "sub/real.mp4" << false << true;
}

// Each row builds its own tree, with `secret` beside the import folder and the real lesson file in
// a subfolder of it. The name of the link holds the row's tag because all rows share one download
// folder.
void TestPlayerDataIO::importFollowsNoLinkOutOfTheFolder()
{
    QFETCH(QString, target);
    QFETCH(bool, relative);
    QFETCH(bool, copied);
    const QString root = m_dir.filePath(QString("links-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QString folder = root + "/import";
    QVERIFY(QDir().mkpath(folder + "/sub"));
    writeFile(root + "/secret", "the learner's key");
    writeFile(folder + "/sub/real.mp4", "lesson bytes");
    QVERIFY(QFile::link("../secret", folder + "/hop"));
    const QString name = QString("link%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_');
    QVERIFY(QFile::link(relative ? target : QDir(folder).absoluteFilePath(target), folder + "/" + name));
    const QJsonObject data {
        {"username", "olga"},
        {"download", QJsonArray {QJsonObject {{"lesson_id", "ln-" + name}, {"save_path", "D:/x/" + name}}}}};
    writeFile(folder + "/data.json", QJsonDocument(data).toJson());
    HxDataIOManager manager;
    // A link that leads out does not fail the import. The row is still stored with its path in the
    // download folder, and only the file is missing there.
    QVERIFY(run(manager, folder, false));
    QCOMPARE(HxDBManager::instance()->getSavePath("ln-" + name), m_downloads + "/" + name);
    QFile landed(m_downloads + "/" + name);
    QCOMPARE(landed.exists(), copied);
    if (copied) {
        QVERIFY(landed.open(QIODevice::ReadOnly));
        QCOMPARE(landed.readAll(), QByteArray("lesson bytes"));
        // The bytes must arrive as a file of their own, not as a link back into the import folder.
        QVERIFY(!QFileInfo(landed.fileName()).isSymLink());
    }
}

// Each row is one JSON element and what a single column holds after its import. SQLite's quote()
// makes the type visible: text stands in quotes, NULL and integers stand bare, and a real shows a
// decimal point.
void TestPlayerDataIO::importConvertsTheMembers_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // as SQLite's quote() shows it
    auto row = [](const char *name, const char *table, const QByteArray &element, const char *column,
                  const QString &stored) {
        QTest::newRow(name) << QByteArray(table) << element << QString(column) << stored;
    };
    row("number as text", "lesson", R"({"lesson_id":"c1","lesson_name":12})", "lesson_name", "'12'");
    // Whole numbers are written out without a point or an exponent, also when the JSON had one:
    // 1e15 becomes 1000000000000000. At 1e21 the exponent form is kept.
    row("whole double as text", "lesson", R"({"lesson_id":"c2","lesson_name":1700000000000.0})",
        "lesson_name", "'1700000000000'");
    row("exponent as text", "lesson", R"({"lesson_id":"c3","lesson_name":1e15})", "lesson_name",
        "'1000000000000000'");
    row("fraction as text", "lesson", R"({"lesson_id":"c4","lesson_name":0.1})", "lesson_name", "'0.1'");
    row("large double as text", "lesson", R"({"lesson_id":"c5","lesson_name":1e21})", "lesson_name",
        "'1e+21'");
    row("boolean as text", "lesson", R"({"lesson_id":"c6","lesson_name":true})", "lesson_name", "'true'");
    // null, a missing member and an array all end as NULL, whereas empty text stays empty text;
    // the two must not be merged.
    row("null as text", "lesson", R"({"lesson_id":"c7","lesson_name":null})", "lesson_name", "NULL");
    row("missing text", "lesson", R"({"lesson_id":"c8"})", "lesson_name", "NULL");
    row("empty text", "lesson", R"({"lesson_id":"c9","lesson_name":""})", "lesson_name", "''");
    row("array as text", "lesson", R"({"lesson_id":"c10","lesson_name":[1]})", "lesson_name", "NULL");
    row("escapes", "lesson", R"({"lesson_id":"c11","lesson_name":"caf\u00e9 \ud83d\ude00"})", "lesson_name",
        QString::fromUtf8("'caf\xc3\xa9 \xf0\x9f\x98\x80'"));
    row("utf-8", "lesson", "{\"lesson_id\":\"c12\",\"lesson_name\":\"\xe4\xb8\xad\"}", "lesson_name",
        QString::fromUtf8("'\xe4\xb8\xad'"));
    // Strict JSON forbids a bare control character inside text; the import takes it and stores it
    // unchanged.
    row("raw control character", "lesson", "{\"lesson_id\":\"c13\",\"lesson_name\":\"a\x01z\"}",
        "lesson_name", QString("'a\x01z'"));
    // Number columns do not convert text: "7" gives 0, not 7.
    row("text as number", "lesson", R"({"lesson_id":"n1","sequence":"7"})", "sequence", "0");
    // A fraction is not rounded for an integer column: 2.5 gives 0, while 3.0 counts as whole and
    // gives 3.
    row("fraction as number", "lesson", R"({"lesson_id":"n2","sequence":2.5})", "sequence", "0");
    row("whole double as number", "lesson", R"({"lesson_id":"n3","sequence":3.0})", "sequence", "3");
    row("point without digits", "lesson", R"({"lesson_id":"n4","sequence":1.})", "sequence", "1");
    // Larger than 2147483647, the largest 32-bit int, so it gives 0 rather than a wrapped value.
    row("beyond int", "lesson", R"({"lesson_id":"n5","sequence":5000000000})", "sequence", "0");
    row("boolean as number", "lesson", R"({"lesson_id":"n6","is_download":true})", "is_download", "1");
    row("last of duplicates", "lesson", R"({"lesson_id":"n7","sequence":1,"sequence":2})", "sequence", "2");
    row("whole number in a double column", "download",
        R"({"lesson_id":"d1","save_path":"d1.mp4","downlaod_time":1700000000123})", "downlaod_time",
        "1700000000123.0");
    // Unlike an integer column, a double column keeps the whole part of a fraction: 1.5 becomes
    // 1.0.
    row("fraction in a double column", "download",
        R"({"lesson_id":"d2","save_path":"d2.mp4","last_time":1.5})", "last_time", "1.0");
    row("text in a double column", "download",
        R"({"lesson_id":"d3","save_path":"d3.mp4","downlaod_time":"1700000000123"})", "downlaod_time", "0.0");
}

// Imports a single element and reads the column back over a connection of its own, so that the
// check does not pass through the store's own conversions.
void TestPlayerDataIO::importConvertsTheMembers()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, element);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    const QString folder
        = m_dir.filePath(QString("convert-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QDir().mkpath(folder);
    // Put together as bytes: building it with QJsonDocument would tidy up the very things some
    // rows test, such as "1." or a repeated member.
    writeFile(folder + "/data.json", "{\"username\":\"olga\",\"" + table + "\":[" + element + "]}");
    HxDataIOManager manager;
    QVERIFY(run(manager, folder, false));
    const QString id = QJsonDocument::fromJson("[" + element + "]").array().at(0)["lesson_id"].toString();
    {
        // The block destroys the query and the database handle before removeDatabase(), which must
        // not be called while either is still in use. The name "check" is then free for the next
        // row.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(HxDBManager::instance()->databasePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QString("SELECT quote(%1) FROM %2_tbl WHERE lesson_id = '%3'")
                               .arg(column, QString::fromLatin1(table), id)));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), stored);
    }
    QSqlDatabase::removeDatabase("check");
}

// Where a row can name a user at the top, it names the signed-in one, so the refusal comes from
// the content and not from the account.
void TestPlayerDataIO::filesThatAreNotAnExport_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("invalid json") << QByteArray("{\"username\": ");
    QTest::newRow("array on top") << QByteArray("[{\"username\":\"olga\"}]");
    QTest::newRow("table not an array") << QByteArray(R"({"username":"olga","course":{"course_id":"x"}})");
    // The byte 0xff occurs nowhere in valid UTF-8.
    QTest::newRow("invalid utf-8") << QByteArray(
        "{\"username\":\"olga\",\"course\":[{\"course_id\":\"\xff\"}]}");
    // The course is complete before the stray character, so the import must not keep what it has
    // read up to there.
    QTest::newRow("trailing garbage") << QByteArray(R"({"username":"olga","course":[{"course_id":"x"}]} x)");
    QTest::newRow("nul after the end") << QByteArray(R"({"username":"olga","course":[]})").append('\0');
    // 1e-400 is below the smallest positive double (about 4.9e-324).
    QTest::newRow("number out of range")
        << QByteArray(R"({"username":"olga","course":[{"sequence":1e-400}]})");
    // The 1024 arrays sit inside an object, an array and another object, which makes 1027 levels.
    QTest::newRow("nested too deep") << QByteArray(R"({"username":"olga","course":[{"course_id":)")
            + QByteArray(1024, '[') + QByteArray(1024, ']') + "}]}";
}

// Every row must raise importFileError exactly once and leave the number of courses as it was.
// Empty content stands for no data.json at all.
void TestPlayerDataIO::filesThatAreNotAnExport()
{
    QFETCH(QByteArray, content);
    const QString folder = m_dir.filePath(QString("bad-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QDir().mkpath(folder);
    if (!content.isEmpty())
        writeFile(folder + "/data.json", content);
    const int before = HxDBManager::instance()->getCourseListJson().size();
    HxDataIOManager manager;
    QSignalSpy refused(&manager, &HxDataIOManager::importFileError);
    QVERIFY(!run(manager, folder, false));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(HxDBManager::instance()->getCourseListJson().size(), before);
}

// A folder takes the name data.json, so opening it for writing fails whatever rights the user
// running the test has.
void TestPlayerDataIO::exportThatCannotWriteFails()
{
    const QString folder = m_dir.filePath("readonly");
    QDir().mkpath(folder);
    QDir().mkpath(folder + "/data.json");
    HxDataIOManager manager;
    // Set as for an import, because the check for an export would refuse this folder for not being
    // empty. run() passes one flag for both the check and the work, so it cannot be used here.
    manager.setSavePath(folder, false);
    manager.exportData();
    QTRY_COMPARE(manager.ioStatus(), HxDataIOManager::Error);
    // The path is cleared after a failure just as after success, so a new attempt starts with
    // choosing a folder.
    QCOMPARE(manager.savePath(), QString());
}

// Slash and backslash both separate, whichever comes last. Names that would not denote a file ("."
// and ".." or nothing after the last separator) give an empty result, and a path without a
// separator is its own last segment.
void TestPlayerDataIO::lastSegments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("windows") << "D:\\a\\b.mp4"
                             << "b.mp4";
    QTest::newRow("mixed") << "D:/a\\b/c.mp4"
                           << "c.mp4";
    QTest::newRow("dot dot") << "/a/.."
                             << "";
    QTest::newRow("dot") << "a\\."
                         << "";
    QTest::newRow("trailing") << "/a/b/"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so none of them can be taken
    // for a separator or a dot.
    QTest::newRow("beyond ASCII") << QString::fromUtf8("D:\\l\xc3\xa9\\\xe8\xaf\xbe.mp4")
                                  << QString::fromUtf8("\xe8\xaf\xbe.mp4");
    QTest::newRow("dot dot beyond ASCII") << QString::fromUtf8("/\xc3\xa9/..") << "";
    QTest::newRow("no separator") << "b.mp4"
                                  << "b.mp4";
}

// The same on the path's UTF-8, which the import reads.
void TestPlayerDataIO::lastSegments()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(HxDataIOThread::lastSegment(path), name);
    // Kept in a variable because the pointer handed over points into it.
    const QByteArray utf8 = path.toUtf8();
    const QByteArray bytes = HxDataIOThread::lastSegment(utf8.constData(), utf8.size());
    QCOMPARE(QString::fromUtf8(bytes), name);
    // No usable name has to come back as a null array, not just an empty one; the text comparison
    // above cannot tell the two apart.
    QCOMPARE(bytes.isNull(), name.isEmpty());
}

QTEST_GUILESS_MAIN(TestPlayerDataIO)
#include "tst_player_dataio.moc"
