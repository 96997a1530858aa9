/*
 * Drives the process-wide HxDBManager through open, insert, query and count, then reads the SQLite
 * file it leaves with a separate sqlite3 process, so that what is checked is what was really
 * committed. The tests share that one manager, the HX_DATA_PATH variable and a single temporary
 * folder. Qt Test runs initTestCase first and then the slots in the order they are declared. Each
 * database test opens a room id of its own, because open() empties the room's tables. The last
 * test leaves the database alone and compares diskFreeSpaceMB with the stat command.
 */
#include "hxchatglobal.h"
#include "hxdbmanager.h"
#include <hxtestlogcapture.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

// The room cache, read back from outside with the sqlite3 command line.
class tst_ChatDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cacheThatCannotOpenAnswersEmpty();
    void cacheUsesAConnectionOfItsOwn();
    void roomIdBecomesASafeFileName_data();
    void roomIdBecomesASafeFileName();
    void tablesHaveTheirCreateTexts();
    void openEmptiesAnEarlierClass();
    void failedBatchLeavesNothing();
    void elementThatIsNoMapInsertsNulls();
    void valuesKeepTheirKinds();
    void pagesCountFromTheNewest();
    void countsFollowEveryWrite();
    void anotherRoomOpensItsOwnFile();
    void freeSpaceAsTheVolumeTellsIt();

private:
    QString sqlite(const QString &file, const QString &sql);
    // Only builds the path. The folder "mivon" comes into being through open(), or through the
    // test that prepares a file by hand.
    QString fileOf(const QString &name) const { return m_data.path() + "/mivon/" + name; }
    QTemporaryDir m_data;
};

// Runs one sqlite3 process per call and returns what it prints: columns joined by "|", rows by
// newlines. A failure is only warned about here, and the caller's comparison is left to notice the
// missing output.
QString tst_ChatDatabase::sqlite(const QString &file, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qWarning() << "sqlite3 failed:" << process.readAllStandardError();
    // Trimming drops the newline after the last row but keeps those between rows, which
    // valuesKeepTheirKinds relies on for its two-row result.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void tst_ChatDatabase::initTestCase()
{
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
    // The ending ".debug" names the message type, so the rule switches on debug output for the
    // categories that begin with "Hx.".
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=true"));
}

void tst_ChatDatabase::cacheThatCannotOpenAnswersEmpty()
{
    // A data folder that is a file: the pictures folder cannot be made, so
    // the cache stays closed and every statement fails, logged.
    QTemporaryDir blocked;
    QFile file(blocked.path() + "/data");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("HX_DATA_PATH", file.fileName().toUtf8());
    // Created before open() so that the counts below cover every message of this test. Each of the
    // three failing calls has to log its own error exactly once.
    HxTestLogCapture log;
    HxDBManager *db = HxDBManager::instance();
    db->open(QStringLiteral("nowhere"));
    QCOMPARE(db->discussCount(), 0);
    QCOMPARE(log.count("Discuss Data Count Error:"), 1);
    QVERIFY(!db->insertDiscussDatas({QVariantMap {{"userName", "a"}}}));
    QCOMPARE(log.count("Discuss Data Insert Error:"), 1);
    QVERIFY(db->queryAdministrationDatas(20, 0).isEmpty());
    QCOMPARE(log.count("Administration Data Query Error:"), 1);
    // The manager already exists by now, so the later tests find their files in m_data only
    // because the folder is read after the manager was created.
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
}

void tst_ChatDatabase::cacheUsesAConnectionOfItsOwn()
{
    // Opening here also shows that a failed open() does not keep the manager from opening another
    // room afterwards.
    HxDBManager::instance()->open(QStringLiteral("first"));
    QCOMPARE(HxDBManager::instance()->discussCount(), 0);
    // The process's default connection stays free for others.
    QVERIFY(QSqlDatabase::connectionNames().contains(QStringLiteral("HxChatRoomCache")));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
}

// Ids made only of letters, digits, "-" and "_" are kept as they are. Any other id is written
// whole as "%" plus the hex of its UTF-8 bytes: "a/b" is 61 2f 62 and becomes "%612f62". As "%" is
// not a plain character, an encoded name cannot equal a plain id's name.
void tst_ChatDatabase::roomIdBecomesASafeFileName_data()
{
    QTest::addColumn<QString>("roomID");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "1024"
                           << "1024.db";
    QTest::newRow("letters, - and _") << "Room_a-7"
                                      << "Room_a-7.db";
    QTest::newRow("parent folder") << "../x"
                                   << "%2e2e2f78.db";
    QTest::newRow("sub folder") << "a/b"
                                << "%612f62.db";
    // No bytes to encode leaves the bare "%", so even an empty id has a file name before the
    // suffix.
    QTest::newRow("empty") << ""
                           << "%.db";
    QTest::newRow("dot") << "a.b"
                         << "%612e62.db";
    // The "%" is itself encoded (25 36 31). Were it let through, the id "%612f62" would share a
    // file with "a/b".
    QTest::newRow("percent") << "%61"
                             << "%253631.db";
    QTest::newRow("chinese") << QString::fromUtf8("教室") << "%e69599e5aea4.db";
}

void tst_ChatDatabase::roomIdBecomesASafeFileName()
{
    QFETCH(QString, roomID);
    QFETCH(QString, fileName);
    QCOMPARE(HxDBManager::databaseFileName(roomID), fileName);
    HxDBManager::instance()->open(roomID);
    QVERIFY2(QFile::exists(fileOf(fileName)), qPrintable(fileOf(fileName)));
    // An AUTOINCREMENT key would make SQLite add its own sqlite_sequence table and turn this into
    // 3.
    QCOMPARE(sqlite(fileOf(fileName), "SELECT count(*) FROM sqlite_master WHERE type='table'"),
             QStringLiteral("2"));
    // Nothing lands beside or above the folder.
    QCOMPARE(QDir(m_data.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {"mivon"});
    // This is where "../x" would land from inside "mivon" if it were used unencoded.
    QVERIFY(!QFile::exists(m_data.path() + "/x.db"));
}

// The comparison is exact down to the runs of spaces, so even reformatting the create statements
// makes it fail.
void tst_ChatDatabase::tablesHaveTheirCreateTexts()
{
    HxDBManager::instance()->open(QStringLiteral("schema"));
    // Stored as the statement was written (SQLite leaves out only
    // "IF NOT EXISTS" and the final ";").
    const QString columns
        = "(    id                         INTEGER PRIMARY KEY,    userName                   TEXT "
          "DEFAULT '',    userID                     TEXT DEFAULT '',    messageID                  "
          "INTEGER DEFAULT 0,    userType                   TEXT DEFAULT '',    time                 "
          "      TEXT DEFAULT '',    isSpecialMessage           INTEGER DEFAULT 0,    messageBody  "
          "              TEXT DEFAULT '')";
    const QString file = fileOf("schema.db");
    QCOMPARE(sqlite(file, "SELECT sql FROM sqlite_master WHERE name='discuss_tbl'"),
             "CREATE TABLE discuss_tbl " + columns);
    QCOMPARE(sqlite(file, "SELECT sql FROM sqlite_master WHERE name='administration_tbl'"),
             "CREATE TABLE administration_tbl " + columns);
}

// The file is prepared with the right table names but the wrong columns. Deleting the rows would
// not be enough: the tables have to be dropped and created anew for messageBody to appear, while
// other_tbl must survive, so the file cannot simply be removed.
void tst_ChatDatabase::openEmptiesAnEarlierClass()
{
    const QString file = fileOf("earlier.db");
    // sqlite3 creates a missing file but not a missing folder, and when this test runs alone
    // nothing has opened a room yet.
    QVERIFY(QDir().mkpath(m_data.path() + "/mivon"));
    sqlite(file,
           "CREATE TABLE discuss_tbl (id INTEGER PRIMARY KEY, userName TEXT); INSERT INTO discuss_tbl "
           "(userName) VALUES ('old'); CREATE TABLE administration_tbl (x); INSERT INTO administration_tbl "
           "VALUES (1); CREATE TABLE other_tbl (y);");
    HxDBManager::instance()->open(QStringLiteral("earlier"));
    QCOMPARE(HxDBManager::instance()->discussCount(), 0);
    QCOMPARE(HxDBManager::instance()->administrationCount(), 0);
    QCOMPARE(sqlite(file, "SELECT count(*) FROM discuss_tbl"), QStringLiteral("0"));
    QVERIFY(sqlite(file, "SELECT sql FROM sqlite_master WHERE name='discuss_tbl'").contains("messageBody"));
    QCOMPARE(sqlite(file, "SELECT count(*) FROM sqlite_master WHERE name='other_tbl'"), QStringLiteral("1"));
}

void tst_ChatDatabase::failedBatchLeavesNothing()
{
    HxDBManager *db = HxDBManager::instance();
    db->open(QStringLiteral("batches"));
    const QString file = fileOf("batches.db");
    // Added after open(), since dropping the table would take the trigger with it. RAISE(ABORT)
    // undoes only the refused statement and leaves the transaction open, so the good row before it
    // disappears only if the whole batch is rolled back.
    sqlite(file,
           "CREATE TRIGGER refuse BEFORE INSERT ON discuss_tbl WHEN NEW.userName = 'bad' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const QVariantMap good {{"userName", "good"}, {"messageID", 1}};
    HxTestLogCapture log;
    QVERIFY(!db->insertDiscussDatas({good, QVariantMap {{"userName", "bad"}}, good}));
    QCOMPARE(log.count("Discuss Data Insert Error:"), 1);
    QCOMPARE(db->discussCount(), 0);
    // The next batch commits only its own rows.
    QVERIFY(db->insertDiscussDatas({good, good}));
    // Another process sees only committed rows. Had the first batch's good row stayed in an open
    // transaction, this would be 3 instead of 2.
    QCOMPARE(sqlite(file, "SELECT count(*) FROM discuss_tbl"), QStringLiteral("2"));
    QVERIFY(db->insertAdministrationDatas({good}));
    QCOMPARE(db->administrationCount(), 1);
}

void tst_ChatDatabase::elementThatIsNoMapInsertsNulls()
{
    HxDBManager *db = HxDBManager::instance();
    db->open(QStringLiteral("nulls"));
    // 42 converts to an empty map, so no column finds a value. NULL has to be bound explicitly:
    // columns left out of the statement would take their defaults, '' and 0.
    QVERIFY(db->insertDiscussDatas({QVariant(42), QVariantMap {{"userName", "a"}}}));
    QCOMPARE(sqlite(fileOf("nulls.db"),
                    "SELECT count(*) FROM discuss_tbl WHERE userName IS NULL AND messageBody "
                    "IS NULL AND messageID IS NULL"),
             QStringLiteral("1"));
    const QVariantList rows = db->queryDiscussDatas(10, 0);
    QCOMPARE(rows.size(), 2);
    // Queries return the newest row first, so the row inserted second leads.
    QCOMPARE(rows.first().toMap().value("userName").toString(), QStringLiteral("a"));
    // QVariantMap keeps its keys sorted, hence the alphabetical list. The id column is not handed
    // out.
    QCOMPARE(rows.first().toMap().keys(),
             (QStringList {"isSpecialMessage", "messageBody", "messageID", "time", "userID", "userName",
                           "userType"}));
}

void tst_ChatDatabase::valuesKeepTheirKinds()
{
    // A row as a board hands it over, with the teacher board's keys that are
    // no column: each value lands as the kind it is, a null text as NULL,
    // an empty one as '', a truth as the number 1 (the columns' types turn
    // numbers in text columns into text), and what is no column is left out.
    HxDBManager *db = HxDBManager::instance();
    db->open(QStringLiteral("kinds"));
    // The number 1 shifted by 40 is 1099511627776, too large for 32 bits, and the byte array has a
    // zero in the middle, so a value cut short on the way would show.
    const QVariantMap row {{"atMessageBody", "summary"},
                           {"atUserID", QStringList {"s1"}},
                           {"isSpecialMessage", 1},
                           {"messageBody", QStringLiteral("老师 <img src=\"x\" />")},
                           {"messageID", qint64(1) << 40},
                           {"time", QString("")},
                           {"userID", QString()},
                           {"userName", 2.5},
                           {"userType", QByteArray("ab\0c", 4)},
                           {"zzz", "after every column"}};
    QVERIFY(db->insertDiscussDatas({row, QVariantMap {{"userName", true}, {"userID", QVariant()}}}));
    // quote() tells NULL from '', which look alike in plain output, and hex() makes the zero byte
    // visible. In the second row the empty fields are messageID, hex(userType) and messageBody,
    // all NULL.
    QCOMPARE(sqlite(fileOf("kinds.db"),
                    "SELECT typeof(userName), typeof(userID), typeof(messageID), typeof(userType), "
                    "typeof(time), typeof(isSpecialMessage), typeof(messageBody), quote(userName), "
                    "messageID, hex(userType), quote(time), messageBody FROM discuss_tbl ORDER BY id"),
             QStringLiteral("text|null|integer|blob|text|integer|text|'2.5'|1099511627776|61620063|''|老师 "
                            "<img src=\"x\" />\n"
                            "text|null|null|null|null|null|null|'1'|||NULL|"));
    QCOMPARE(db->discussCount(), 2);
}

void tst_ChatDatabase::pagesCountFromTheNewest()
{
    HxDBManager *db = HxDBManager::instance();
    db->open(QStringLiteral("pages"));
    for (int batch = 0; batch < 3; ++batch) {
        QVariantList rows;
        // The second limit cuts the last batch to 30 rows, giving ids 0 to 129 in batches of 50,
        // 50 and 30.
        for (int i = batch * 50; i < batch * 50 + 50 && i < 130; ++i)
            rows << QVariantMap {{"messageID", i}, {"messageBody", QStringLiteral("<p>%1</p>").arg(i)}};
        QVERIFY(db->insertDiscussDatas(rows));
    }
    QCOMPARE(db->discussCount(), 130);
    const QVariantList page = db->queryDiscussDatas(20, 5);
    QCOMPARE(page.size(), 20);
    // Rows 100 to 119 counted from the newest (129).
    QCOMPARE(page.first().toMap().value("messageID").toInt(), 29);
    QCOMPARE(page.last().toMap().value("messageID").toInt(), 10);
    // The second argument is a page number from zero. Page 6 skips 120 of the 130 rows and leaves
    // ten; page 7 would skip 140 and is empty, not an error.
    QCOMPARE(db->queryDiscussDatas(20, 6).size(), 10);
    QCOMPARE(db->queryDiscussDatas(20, 7).size(), 0);
    QCOMPARE(db->queryAdministrationDatas(20, 0).size(), 0);
}

void tst_ChatDatabase::countsFollowEveryWrite()
{
    // Counts asked after each write, as the boards ask them, against the
    // rows the file holds.
    HxDBManager *db = HxDBManager::instance();
    db->open(QStringLiteral("counted"));
    const QString file = fileOf("counted.db");
    auto fileCount = [&](const char *table) {
        return sqlite(file, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    // Asks the manager and the file in the same moment, so a count that the manager remembered and
    // failed to update would differ.
    auto countsAgree = [&] {
        return db->discussCount() == fileCount("discuss_tbl")
            && db->administrationCount() == fileCount("administration_tbl");
    };
    QVERIFY(countsAgree());
    const QVariantMap row {{"userName", "a"}};
    QVERIFY(db->insertDiscussDatas({row, row, row}));
    QCOMPARE(db->discussCount(), 3);
    QVERIFY(countsAgree());
    sqlite(file,
           "CREATE TRIGGER refuse BEFORE INSERT ON discuss_tbl WHEN NEW.userName = 'bad' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The first row is accepted before the second is refused, so the count must return to 3 and
    // not stay at 4.
    QVERIFY(!db->insertDiscussDatas({row, QVariantMap {{"userName", "bad"}}}));
    QCOMPARE(db->discussCount(), 3);
    QVERIFY(db->insertAdministrationDatas({row}));
    // An empty batch counts as success and changes nothing.
    QVERIFY(db->insertDiscussDatas({}));
    QVERIFY(countsAgree());
    QVERIFY(db->dropTables() && db->createTables());
    QCOMPARE(db->discussCount(), 0);
    QVERIFY(countsAgree());
    QVERIFY(db->insertDiscussDatas({row}));
    // Opening the room that is already open empties it too, so the row just inserted is gone.
    db->open(QStringLiteral("counted"));
    QCOMPARE(db->discussCount(), 0);
    QVERIFY(countsAgree());
}

void tst_ChatDatabase::anotherRoomOpensItsOwnFile()
{
    HxDBManager *db = HxDBManager::instance();
    db->open(QStringLiteral("morning"));
    QVERIFY(db->insertDiscussDatas({QVariantMap {{"userName", "m"}}}));
    db->open(QStringLiteral("evening"));
    QVERIFY(db->insertDiscussDatas({QVariantMap {{"userName", "e"}}, QVariantMap {{"userName", "e"}}}));
    // Read from outside, because opening "morning" again would empty it.
    QCOMPARE(sqlite(fileOf("morning.db"), "SELECT count(*) FROM discuss_tbl"), QStringLiteral("1"));
    QCOMPARE(sqlite(fileOf("evening.db"), "SELECT group_concat(userName) FROM discuss_tbl"),
             QStringLiteral("e,e"));
}

void tst_ChatDatabase::freeSpaceAsTheVolumeTellsIt()
{
    QProcess stat;
    // With -f, %f is the number of free blocks and %S the block size in bytes. For example, 262144
    // blocks of 4096 bytes shifted right by 20 give 1024 MB. %f includes blocks reserved for the
    // superuser.
    stat.start(QStringLiteral("stat"), {"-f", "-c", "%f %S", m_data.path()});
    QVERIFY(stat.waitForFinished(5000));
    const QStringList fields = QString::fromLatin1(stat.readAllStandardOutput()).split(' ');
    QCOMPARE(fields.size(), 2);
    const qint64 expected = qint64((fields[0].toULongLong() * fields[1].toULongLong()) >> 20);
    // The two readings are taken at different moments while other processes may write, hence the
    // margin of 16 MB.
    QVERIFY2(qAbs(diskFreeSpaceMB(m_data.path()) - expected) <= 16,
             qPrintable(QStringLiteral("%1 vs %2").arg(diskFreeSpaceMB(m_data.path())).arg(expected)));
    HxTestLogCapture log;
    // A path that does not exist yields 0 and one logged failure, so a caller cannot tell it from
    // a full volume by the number alone.
    QCOMPARE(diskFreeSpaceMB(m_data.path() + "/missing/folder"), 0);
    QCOMPARE(log.count("statvfs failed"), 1);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included below.
QTEST_MAIN(tst_ChatDatabase)
#include "tst_chatdatabase.moc"
