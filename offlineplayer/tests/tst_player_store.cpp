// The per-user SQLite file: its tables as other programs of the format read
// them, bound values, the warnings, and two threads at once.
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxtestlogcapture.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtConcurrent>
#include <QtTest>

namespace {

// The folder under which the tests expect "database" with one file per user.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation);
}

// A connection of the test's own to the store's file.
class RawFile
{
public:
    // The connection name is fixed, so only one RawFile may exist at a time; a second would
    // replace the first one's connection. The local handle is gone when the constructor returns,
    // and later calls fetch the connection by name.
    explicit RawFile(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(path);
        db.open();
    }
    // Qt wants no query or handle on a connection when it is removed. That holds because the
    // methods keep theirs in local variables.
    ~RawFile() { QSqlDatabase::removeDatabase("raw"); }
    QStringList columns(const QString &table) const
    {
        QStringList names;
        QSqlQuery query(QSqlDatabase::database("raw"));
        query.exec("PRAGMA table_info(" + table + ")");
        while (query.next())
            names << query.value(1).toString() + " " + query.value(2).toString();
        return names;
    }
    // Returns the first row only. A failed statement and an empty result both give an empty list,
    // so value(0) on it is an invalid QVariant that reads as null or 0.
    QVariantList row(const QString &sql) const
    {
        QVariantList values;
        QSqlQuery query(QSqlDatabase::database("raw"));
        if (query.exec(sql) && query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i);
        }
        return values;
    }
};

// A row with all eight columns of lesson_tbl filled; the tests vary just the key and the parent
// path that getLessonList() searches.
QVariantMap lesson(const QString &id, const QString &parentId)
{
    return {{"lesson_id", id},       {"lesson_name", "L" + id}, {"lesson_type", "0_2"}, {"download_url", "u"},
            {"parent_id", parentId}, {"sequence", 1},           {"video_length", 60},   {"is_download", 0}};
}

} // namespace

// Writes through the HxDBManager singleton and checks the result twice over: through the store's
// own getters and, where the file's content matters, through a RawFile on the same database.
// HxDBManagerPrivate::reopen() switches the singleton to a user's file, and the tests use
// different user names so their rows do not mix. The first test needs the store unopened, so it
// has to stay first; QtTest runs the slots in the order of their declaration.
class TestPlayerStore : public QObject
{
    Q_OBJECT

private slots:
    void unopenedStoreReportsMissingTables();
    void fileNameKeepsTheNameInsideTheFolder_data();
    void fileNameKeepsTheNameInsideTheFolder();
    void tablesHaveTheirColumnsInOrder();
    void valuesAreBoundNeverSpliced();
    void replacingARowNullsWhatIsNotGiven();
    void lessonListMatchesWholeParts_data();
    void lessonListMatchesWholeParts();
    void readsConvertTheirColumns();
    void historyAndPaths();
    void transactionLandsWholeOrNotAtAll();
    void guiAndPoolThreadAtOnceLoseNothing();
};

void TestPlayerStore::unopenedStoreReportsMissingTables()
{
    HxTestLogCapture log;
    HxDBManager *store = HxDBManager::instance();
    // An empty path is the sign that no user's file has been opened yet; a reopen() in an earlier
    // test would break this.
    QVERIFY(store->databasePath().isEmpty());
    QCOMPARE(store->getCourseList(), QVariantList());
    QCOMPARE(store->getLessonTitleListJson(), QJsonArray());
    QCOMPARE(store->getDownloadState("x"), 0);
    // The second access to course_tbl after getCourseList(), yet only one warning is expected
    // below, so a missing table is reported once and not on every call.
    store->insertCourse({{"course_id", "c"}});
    QCOMPARE(log.count("W Hx.DBManager course_tbl not exist!!!!  "), 1);
    QCOMPARE(log.count("W Hx.DBManager lesson_title_tbl not exist!!!!  "), 1);
    QCOMPARE(log.count("W Hx.DBManager lesson_tbl not exist!!!!  "), 1);
    // Neither the reads nor the insert may create a database file while no user is set.
    QVERIFY(!QDir(dataFolder() + "/database").exists()
            || QDir(dataFolder() + "/database").entryList(QDir::Files).isEmpty());
}

void TestPlayerStore::fileNameKeepsTheNameInsideTheFolder_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("file");
    // Letters, digits, dot, dash, underscore and @ stay as they are.
    QTest::newRow("plain") << "alice.b-c_d@x.org"
                           << "alice.b-c_d@x.org.db";
    // Each slash becomes %2F, so the name is a single path part and the dots no longer climb out
    // of the folder.
    QTest::newRow("slash and dots") << "../../etc/x"
                                    << "..%2F..%2Fetc%2Fx.db";
    // The percent sign has to be encoded itself; otherwise a user called "%2F" and one called "/"
    // would share a file.
    QTest::newRow("percent") << "50%"
                             << "50%25.db";
    // Encoded byte by byte from UTF-8: the one character gives the three bytes E5 BC A0.
    QTest::newRow("chinese") << QString::fromUtf8("张") << "%E5%BC%A0.db";
    QTest::newRow("space and quote") << "a b'"
                                     << "a%20b%27.db";
}

void TestPlayerStore::fileNameKeepsTheNameInsideTheFolder()
{
    QFETCH(QString, user);
    QFETCH(QString, file);
    QCOMPARE(HxDBManager::fileNameFor(user), file);
    HxDBManagerPrivate::reopen(user);
    const QString path = HxDBManager::instance()->databasePath();
    QCOMPARE(path, dataFolder() + "/database/" + file);
    QVERIFY(QFileInfo(path).isFile());
    // chopped(3) takes off ".db". Decoding the rest must give back the user's name, which means
    // two different names cannot end up in one file.
    QCOMPARE(QUrl::fromPercentEncoding(file.chopped(3).toLatin1()), user);
}

void TestPlayerStore::tablesHaveTheirColumnsInOrder()
{
    HxDBManagerPrivate::reopen("columns");
    RawFile raw(HxDBManager::instance()->databasePath());
    // The lists are compared in order and with their types, so adding, moving or retyping a column
    // fails here.
    QCOMPARE(raw.columns("course_tbl"),
             QStringList({"course_id TEXT", "course_name TEXT", "course_path TEXT", "course_type TEXT",
                          "live_type TEXT", "expired_date DOUBLE", "sequence INTEGER", "is_class INTEGER"}));
    QCOMPARE(raw.columns("catalog_tbl"),
             QStringList({"catalog_id TEXT", "catalog_name TEXT", "catalog_path TEXT", "catalog_type TEXT",
                          "live_type TEXT", "parent_id TEXT", "expired_date DOUBLE", "sequence INTEGER",
                          "is_class INTEGER"}));
    // All columns of this table are TEXT, even "sequence" and "lesson_count", which
    // readsConvertTheirColumns() relies on when it expects a string back.
    QCOMPARE(raw.columns("lesson_title_tbl"),
             QStringList({"catalog_id TEXT", "catalog_name TEXT", "depth TEXT", "has_guide TEXT",
                          "is_audition TEXT", "learning_contents TEXT", "learning_guide TEXT",
                          "learning_target TEXT", "lesson_count TEXT", "parent_id TEXT", "sequence TEXT",
                          "suggest_time_length TEXT", "weight TEXT"}));
    QCOMPARE(
        raw.columns("lesson_tbl"),
        QStringList({"lesson_id TEXT", "lesson_name TEXT", "lesson_type TEXT", "download_url TEXT",
                     "parent_id TEXT", "sequence INTEGER", "video_length INTEGER", "is_download INTEGER"}));
    // The spellings "downlaod_time", "current_postion" and "totle_time" are part of the file
    // format. Correcting them would cut off the other programs that read it.
    QCOMPARE(raw.columns("download_tbl"),
             QStringList({"lesson_id TEXT", "lesson_name TEXT", "file_name TEXT", "download_url TEXT",
                          "save_path TEXT", "downlaod_time DOUBLE", "current_postion INTEGER",
                          "totle_time INTEGER", "last_time DOUBLE", "parent_id TEXT"}));
    QCOMPARE(raw.columns("config_tbl"), QStringList({"key TEXT", "value TEXT"}));
    // The first column is the upsert key.
    QVERIFY(raw.row("SELECT sql FROM sqlite_master WHERE name = 'lesson_tbl'")
                .value(0)
                .toString()
                .contains("lesson_id TEXT UNIQUE DEFAULT ''"));
}

void TestPlayerStore::valuesAreBoundNeverSpliced()
{
    HxDBManagerPrivate::reopen("bound");
    HxDBManager *store = HxDBManager::instance();
    // Spliced into a statement, this text would end the string and drop the table. Bound, it is an
    // ordinary key that must come back unchanged.
    const QString hostile = "x'); DROP TABLE lesson_tbl; --";
    store->insertLesson(lesson(hostile, "1_2_3"));
    store->setDownloadState(hostile, 3);
    QCOMPARE(store->getDownloadState(hostile), 3);
    QCOMPARE(store->getLesson(hostile).value("lesson_name").toString(), "L" + hostile);
    store->setConfigValue("downloadDir", "it's \"here\"");
    QCOMPARE(store->getConfigValue("downloadDir"), QString("it's \"here\""));
    // As part of the statement this key would make the condition true for every row and return the
    // value stored above; as a bound value it matches no key.
    QCOMPARE(store->getConfigValue("' OR '1'='1"), QString());
    RawFile raw(store->databasePath());
    // The count also shows that the table is still there: on a missing table the query fails and
    // value(0) reads as 0.
    QCOMPARE(raw.row("SELECT count(*) FROM lesson_tbl").value(0).toInt(), 1);
}

void TestPlayerStore::replacingARowNullsWhatIsNotGiven()
{
    HxDBManagerPrivate::reopen("replace");
    HxDBManager *store = HxDBManager::instance();
    store->insertCourse(
        {{"course_id", "c1"}, {"course_name", "First"}, {"course_path", "P"}, {"sequence", 4}});
    // The same key again, without name and sequence. The row is replaced as a whole, not merged,
    // so both earlier values become NULL while the number of rows stays 1.
    store->insertCourse({{"course_id", "c1"}, {"course_path", "Q"}});
    RawFile raw(store->databasePath());
    const QVariantList row = raw.row("SELECT course_name, course_path, sequence FROM course_tbl");
    QVERIFY(row.value(0).isNull());
    QCOMPARE(row.value(1).toString(), QString("Q"));
    QVERIFY(row.value(2).isNull());
    QCOMPARE(raw.row("SELECT count(*) FROM course_tbl").value(0).toInt(), 1);
    // A map without the key column must not add a row.
    store->insertCourse({});
    QCOMPARE(raw.row("SELECT count(*) FROM course_tbl").value(0).toInt(), 1);
}

void TestPlayerStore::lessonListMatchesWholeParts_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("lessons");
    // The parent path is a list of parts joined by underscores. "12" is the first part of "12_7_9"
    // and the whole of "12", but only a piece of "112", so lessons a and d match and b does not.
    QTest::newRow("first part") << "12" << QStringList({"a", "d"});
    QTest::newRow("middle part") << "7" << QStringList({"a"});
    // "2" occurs inside "12" and "112" but is a complete part in neither.
    QTest::newRow("no substring") << "2" << QStringList();
    // Several parts in a row may be searched for. As a LIKE wildcard the underscore would also fit
    // "1x7y9", so lesson c must stay out.
    QTest::newRow("underscore is literal") << "7_9" << QStringList({"a"});
    QTest::newRow("no wildcard") << "1_" << QStringList();
    // Only the path "5_%_6" has a percent sign as a part; as a wildcard it would match all five
    // lessons.
    QTest::newRow("percent is literal") << "%" << QStringList({"p"});
    // An empty id finds nothing, rather than everything.
    QTest::newRow("empty") << "" << QStringList();
}

void TestPlayerStore::lessonListMatchesWholeParts()
{
    QFETCH(QString, id);
    QFETCH(QStringList, lessons);
    HxDBManagerPrivate::reopen("like");
    HxDBManager *store = HxDBManager::instance();
    // Each data row reopens the same user's file and inserts the same five lessons; the ids are
    // unique keys, so repeating this replaces rows and does not add any.
    store->insertLesson(lesson("a", "12_7_9"));
    store->insertLesson(lesson("b", "112_17_90"));
    store->insertLesson(lesson("c", "1x7y9"));
    store->insertLesson(lesson("d", "12"));
    store->insertLesson(lesson("p", "5_%_6"));
    QStringList found;
    for (const QVariant &row : store->getLessonList(id))
        found << row.toMap().value("lesson_id").toString();
    // The order of the rows is not what is tested here, so it is evened out before comparing.
    found.sort();
    QCOMPARE(found, lessons);
}

void TestPlayerStore::readsConvertTheirColumns()
{
    HxDBManagerPrivate::reopen("types");
    HxDBManager *store = HxDBManager::instance();
    store->insertCourse({{"course_id", "c"},
                         {"course_name", "N"},
                         {"expired_date", "1700000000"},
                         {"sequence", 3},
                         {"is_class", true}});
    const QVariantMap course = store->getCourseList().value(0).toMap();
    // The column is DOUBLE in the file, but readers get the date as a string without an exponent
    // or decimals; the QVariant comparison checks the type as well as the value.
    QCOMPARE(course.value("expired_date"), QVariant(QString("1700000000")));
    QCOMPARE(course.value("sequence"), QVariant(3));
    // Kept as INTEGER in the file and handed out as a bool.
    QCOMPARE(course.value("is_class"), QVariant(true));
    const QJsonObject json = store->getCourseListJson().at(0).toObject();
    QVERIFY(json.value("expired_date").isString());
    QVERIFY(json.value("sequence").isDouble());

    store->insertLessonTitle({{"catalog_id", "t"},
                              {"catalog_name", "T"},
                              {"depth", "2"},
                              {"lesson_count", 5},
                              {"parent_id", "p"},
                              {"weight", "9"}});
    const QJsonObject title = store->getLessonTitleListJson().at(0).toObject();
    // Of the thirteen columns only these four are handed out: "depth" and "weight" were stored but
    // must not appear. keys() returns them sorted.
    QCOMPARE(title.keys(), QStringList({"catalog_id", "catalog_name", "lesson_count", "parent_id"}));
    // Inserted as a number, stored as TEXT, returned as a string.
    QCOMPARE(title.value("lesson_count").toString(), QString("5"));

    store->insertDownload({{"lesson_id", "l"},
                           {"save_path", "/f.mp4"},
                           {"downlaod_time", 1700000000123LL},
                           {"current_postion", 12},
                           {"totle_time", 90},
                           {"last_time", 1700000000456LL}});
    const QJsonObject download = store->getDownloadListJson().at(0).toObject();
    // All ten columns are present, including those that were not given.
    QCOMPARE(download.keys().size(), 10);
    // Millisecond times do not fit into 32 bits, but a double holds whole numbers of this size
    // exactly.
    QCOMPARE(download.value("downlaod_time").toDouble(), 1700000000123.0);
    QCOMPARE(download.value("current_postion").toInt(), 12);
    // No file name was inserted, so the column is NULL; in the JSON it must still be a string and
    // not null.
    QVERIFY(download.value("file_name").isString());
    // The answer follows the list of ids: the unknown one is skipped and the repeated one is
    // returned twice.
    QCOMPARE(store->getPlayItem({"l", "none", "l"}).size(), 2);
    QCOMPARE(store->getSavePathList(), QStringList({"/f.mp4"}));
}

void TestPlayerStore::historyAndPaths()
{
    HxDBManagerPrivate::reopen("history");
    HxDBManager *store = HxDBManager::instance();
    store->insertDownload({{"lesson_id", "seen"}, {"current_postion", 5}, {"last_time", 10}});
    // Only entries with a play position above 0 belong to the history, so this one is not counted.
    store->insertDownload({{"lesson_id", "unseen"}, {"current_postion", 0}});
    QCOMPARE(store->getHistoryList().size(), 1);
    // Setting the position back to 0 takes the entry out of the history.
    store->updatePlayPosition("seen", 0, 20);
    QCOMPARE(store->getHistoryList().size(), 0);

    store->insertCourse({{"course_id", "c1"}, {"course_name", ""}, {"course_path", "Top"}});
    store->insertCourse({{"course_id", "c2"}, {"course_name", "Name"}, {"course_path", "Top"}});
    store->insertCatalog(
        {{"catalog_id", "k1"}, {"catalog_name", "Chapter"}, {"catalog_path", ""}, {"parent_id", "c2"}});
    store->insertCatalog({{"catalog_id", "k2"}, {"catalog_name", "Chapter"}, {"catalog_path", "U>P"}});
    // A course path is written as path, then name. With an empty name no separator is left over.
    QCOMPARE(store->getCoursePath("c1"), QString("Top"));
    QCOMPARE(store->getCoursePath("c2"), QString("Top>Name"));
    // Catalogs go the other way round, name first and then path: "Chapter" and "U>P" give
    // "Chapter>U>P". An empty path adds no separator.
    QCOMPARE(store->getCatalogPath("k1"), QString("Chapter"));
    QCOMPARE(store->getCatalogPath("k2"), QString("Chapter>U>P"));
    QCOMPARE(store->getCatalogParentId("k1"), QString("c2"));
    QCOMPARE(store->getCatalogList("c2").size(), 1);
    QCOMPARE(store->getCatalogPath(""), QString());
}

void TestPlayerStore::transactionLandsWholeOrNotAtAll()
{
    HxDBManagerPrivate::reopen("transaction");
    HxDBManager *store = HxDBManager::instance();
    {
        HxDBManager::Transaction transaction(store);
        store->insertLesson(lesson("1", "p"));
        store->insertLesson(lesson("2", "p"));
        // Both inserts went through the ordinary methods, so the store's own writes join the open
        // transaction, and one rollback undoes the two of them.
        transaction.rollback();
    }
    // Read after the scope has closed, when the Transaction object is gone and the store is back
    // to normal use.
    QCOMPARE(store->getLessonListJson().size(), 0);
    {
        HxDBManager::Transaction transaction(store);
        store->insertLesson(lesson("1", "p"));
        store->insertLesson(lesson("2", "p"));
        // commit() reports whether the rows were written, so a failure shows here and not just as
        // a wrong count below.
        QVERIFY(transaction.commit());
    }
    QCOMPARE(store->getLessonListJson().size(), 2);
}

void TestPlayerStore::guiAndPoolThreadAtOnceLoseNothing()
{
    HxDBManagerPrivate::reopen("threads");
    HxDBManager *store = HxDBManager::instance();
    // Being constexpr, it can be used inside the lambda without being captured.
    constexpr int Rows = 400;
    QFuture<int> worker = QtConcurrent::run([store] {
        int read = 0;
        for (int i = 0; i < Rows; ++i) {
            // The keys start with "w" here and with "g" in the other loop, so no insert replaces a
            // row of the other thread. The position starts at 1, which puts each row into the
            // history.
            store->insertDownload({{"lesson_id", QString("w%1").arg(i)}, {"current_postion", i + 1}});
            // Each read follows an insert by the same thread, so the list can never be empty; a
            // read that failed under contention would leave the sum below 400.
            read += store->getSavePathList().isEmpty() ? 0 : 1;
        }
        return read;
    });
    for (int i = 0; i < Rows; ++i) {
        store->insertDownload({{"lesson_id", QString("g%1").arg(i)}, {"current_postion", i + 1}});
        // The result is not used; the point is to have this thread read while the other one
        // writes.
        store->getHistoryList();
    }
    // The totals are only final once the pool thread is done.
    worker.waitForFinished();
    QCOMPARE(worker.result(), Rows);
    // 400 rows from each thread make 800. A smaller number means that a write was lost while both
    // threads used the store.
    QCOMPARE(store->getDownloadListJson().size(), 2 * Rows);
    QCOMPARE(store->getHistoryList().size(), 2 * Rows);
}

// Provides the QCoreApplication that the SQL drivers and the standard paths need; nothing here
// requires a display.
QTEST_GUILESS_MAIN(TestPlayerStore)
#include "tst_player_store.moc"
