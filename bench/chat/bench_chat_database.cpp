/*
 * Times HxDBManager storing 10,000 chat rows and reading them back in pages, beside the same work
 * done straight on the SQLite C interface. One fixed set of rows feeds both sides: HxDBManager
 * gets it as variant maps, Reference binds it from the structs. Both test data sets are built
 * before the benchmarks run, and both sides are pointed at one temporary folder. Each benchmark
 * iteration covers the whole set, so the reported times divide by the row count to give a cost per
 * row, and the reporter then compares the two sides.
 */
#include "hxdbmanager.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int rowCount = 10000;
// Must divide rowCount evenly: the batch loops index up to start + batchSize without checking the
// end of the rows, so an uneven size would read past the vector.
constexpr int batchSize = 50;
constexpr int pageSize = 20;
// 10000 / 20 = 500 pages; the division is exact, so reading pages 0 to 499 visits every row once.
constexpr int pageCount = rowCount / pageSize;

// One live chat entry, as the discussion list hands it to the cache.
struct Row
{
    // The strings live in the row itself, which lets the SQLite side bind pointers to them without
    // copying.
    std::string userName, userID, userType, time, messageBody;
    long long messageID = 0;
    int isSpecialMessage = 0;
};

std::vector<Row> makeRows()
{
    std::vector<Row> rows(rowCount);
    // The values repeat by index: 300 senders take turns, so row 301 belongs to "u-100001" like
    // row 1. Every tenth row is a teacher's and every twenty-fifth is special. As 300 is a
    // multiple of 10, a sender keeps the same type throughout.
    for (int i = 0; i < rowCount; ++i) {
        Row &row = rows[i];
        row.userName = "学生" + std::to_string(i % 300);
        row.userID = "u-" + std::to_string(100000 + i % 300);
        row.userType = i % 10 ? "student" : "teacher";
        row.time = "2020-03-11 09:30:05";
        row.messageBody = "<p>message " + std::to_string(i)
            + " about the lesson, with a face <img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_3.png\" "
              "width=\"18\" height=\"18\" /></p>";
        row.messageID = 5000000 + i;
        row.isSpecialMessage = i % 25 == 0;
    }
    return rows;
}

const std::vector<Row> &rows()
{
    // Built at the first call and never changed afterwards, so references and string pointers into
    // it stay valid through all benchmarks.
    static const std::vector<Row> all = makeRows();
    return all;
}

// The same rows as the maps the cache takes, in batches of 50.
const std::vector<QVariantList> &batches()
{
    static const std::vector<QVariantList> all = [] {
        std::vector<QVariantList> list;
        // Gives 200 lists of 50 maps, in the order of the rows; converting to QString and QVariant
        // here keeps that cost out of the insert timing.
        for (int start = 0; start < rowCount; start += batchSize) {
            QVariantList batch;
            for (int i = start; i < start + batchSize; ++i) {
                const Row &row = rows()[i];
                batch << QVariantMap {{"userName", QString::fromStdString(row.userName)},
                                      {"userID", QString::fromStdString(row.userID)},
                                      {"messageID", row.messageID},
                                      {"userType", QString::fromStdString(row.userType)},
                                      {"time", QString::fromStdString(row.time)},
                                      {"isSpecialMessage", row.isSpecialMessage},
                                      {"messageBody", QString::fromStdString(row.messageBody)}};
            }
            list.push_back(batch);
        }
        return list;
    }();
    return all;
}

QString folder()
{
    // Created at the first call and kept until the program exits, when the directory and the files
    // in it are removed.
    static QTemporaryDir dir;
    return dir.path();
}

void fillOurs()
{
    HxDBManager::instance()->open(QStringLiteral("bench"));
    for (const QVariantList &batch : batches())
        HxDBManager::instance()->insertDiscussDatas(batch);
}

void BM_Ours_Insert(benchmark::State &state)
{
    for (auto _ : state) {
        // Opening is kept out of the measured time, which covers the 200 batch inserts alone.
        state.PauseTiming();
        HxDBManager::instance()->open(QStringLiteral("bench"));
        state.ResumeTiming();
        for (const QVariantList &batch : batches())
            benchmark::DoNotOptimize(HxDBManager::instance()->insertDiscussDatas(batch));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_Ours_Pages(benchmark::State &state)
{
    // Runs before the timed loop, so filling the cache does not count towards the reading.
    fillOurs();
    for (auto _ : state) {
        for (int page = 0; page < pageCount; ++page)
            benchmark::DoNotOptimize(HxDBManager::instance()->queryDiscussDatas(pageSize, page));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// The reference: the same file layout and statements on the C interface,
// each statement prepared once, one transaction per 50 rows.
struct Reference
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *page = nullptr;

    // Opens the file but creates no table and prepares no statement: reset() has to run before
    // insertAll() or readPage().
    Reference()
    {
        const std::string path = QDir(folder()).filePath("reference.db").toStdString();
        sqlite3_open(path.c_str(), &db);
    }
    ~Reference()
    {
        // Statements go first, since sqlite3_close() refuses to close a connection that still has
        // unfinalized ones.
        sqlite3_finalize(insert);
        sqlite3_finalize(page);
        sqlite3_close(db);
    }
    void reset()
    {
        // Releases the statements of the previous round before their pointers are overwritten
        // below; on the first call both are null, which sqlite3_finalize() accepts as a no-op.
        sqlite3_finalize(insert);
        sqlite3_finalize(page);
        sqlite3_exec(db, "DROP TABLE IF EXISTS discuss_tbl", nullptr, nullptr, nullptr);
        sqlite3_exec(
            db,
            "CREATE TABLE IF NOT EXISTS discuss_tbl (    id                         INTEGER PRIMARY KEY,    "
            "userName                   TEXT DEFAULT '',    userID                     TEXT DEFAULT '',    "
            "messageID                  INTEGER DEFAULT 0,    userType                   TEXT DEFAULT '',  "
            "  time                       TEXT DEFAULT '',    isSpecialMessage           INTEGER DEFAULT 0, "
            "   messageBody                TEXT DEFAULT '');",
            nullptr, nullptr, nullptr);
        // Prepared after the table exists, as preparing against a missing table fails. The id is
        // not bound, so SQLite assigns it, and with no other unique column nothing gets replaced:
        // each row is appended.
        sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO discuss_tbl(userName,userID,messageID,userType,time,"
                           "isSpecialMessage,messageBody) VALUES(?,?,?,?,?,?,?);",
                           -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT * FROM discuss_tbl ORDER BY id DESC LIMIT ? OFFSET ?;", -1, &page,
                           nullptr);
    }
    void insertAll()
    {
        for (int start = 0; start < rowCount; start += batchSize) {
            // Without an explicit transaction each insert would commit by itself, and the commits
            // would dominate the time.
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = start; i < start + batchSize; ++i) {
                const Row &row = rows()[i];
                // SQLITE_STATIC makes SQLite keep the pointer instead of copying; that holds
                // because rows() outlives the statement.
                sqlite3_bind_text(insert, 1, row.userName.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 2, row.userID.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(insert, 3, row.messageID);
                sqlite3_bind_text(insert, 4, row.userType.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 5, row.time.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int(insert, 6, row.isSpecialMessage);
                sqlite3_bind_text(insert, 7, row.messageBody.c_str(), -1, SQLITE_STATIC);
                sqlite3_step(insert);
                // A stepped statement must be reset before new values can be bound to it for the
                // next row.
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    // Reads one page into rows of their own, as a caller would keep them.
    std::vector<Row> readPage(int index)
    {
        std::vector<Row> result;
        result.reserve(pageSize);
        sqlite3_bind_int(page, 1, pageSize);
        // Pages count from 0, newest row first: page 0 skips nothing, page 499 skips 9,980 rows
        // and returns the 20 oldest.
        sqlite3_bind_int(page, 2, pageSize * index);
        const auto text = [this](int column) {
            // SQLite owns this text and may free it at the next step, so it is copied into a
            // string; a NULL column becomes an empty one.
            const unsigned char *value = sqlite3_column_text(page, column);
            return value ? std::string(reinterpret_cast<const char *>(value)) : std::string();
        };
        while (sqlite3_step(page) == SQLITE_ROW) {
            Row row;
            // Column 0 is the id, which Row does not hold, so reading starts at column 1.
            row.userName = text(1);
            row.userID = text(2);
            row.messageID = sqlite3_column_int64(page, 3);
            row.userType = text(4);
            row.time = text(5);
            row.isSpecialMessage = sqlite3_column_int(page, 6);
            row.messageBody = text(7);
            result.push_back(std::move(row));
        }
        // Ends the read and readies the statement for the next page's limit and offset.
        sqlite3_reset(page);
        return result;
    }
};

void BM_Sqlite_Insert(benchmark::State &state)
{
    Reference reference;
    for (auto _ : state) {
        state.PauseTiming();
        // Gives every iteration an empty table, with the dropping, creating and preparing left
        // untimed.
        reference.reset();
        state.ResumeTiming();
        reference.insertAll();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_Sqlite_Pages(benchmark::State &state)
{
    Reference reference;
    reference.reset();
    reference.insertAll();
    for (auto _ : state) {
        for (int page = 0; page < pageCount; ++page)
            benchmark::DoNotOptimize(reference.readPage(page));
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

} // namespace

BENCHMARK(BM_Ours_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Pages)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The cache logs a line per batch, as it does in the client; the lines
    // are made but not printed here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Set before any benchmark opens the cache, so that its data path is the temporary folder.
    qputenv("HX_DATA_PATH", folder().toUtf8());
    // Builds the shared data up front; otherwise the first benchmark to use it would pay for it
    // within its own time.
    rows();
    batches();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names have to match the registered functions. A benchmark's time is for all 10,000
    // rows, so 0.05 s, for example, prints as 5.00 us per row.
    for (const char *name : {"BM_Ours_Insert", "BM_Sqlite_Insert", "BM_Ours_Pages", "BM_Sqlite_Pages"})
        std::printf("%s: %.2f us per row\n", name, reporter.seconds(name) * 1e6 / rowCount);
    reporter.printRatio("BM_Ours_Insert", "BM_Sqlite_Insert", 1.5);
    reporter.printRatio("BM_Ours_Pages", "BM_Sqlite_Pages", 1.5);
    return 0;
}
