/*
 * Keeps courses, catalogue entries, lessons, downloads and settings in one SQLite file per user
 * name. A store call takes the shared lock, picks the connection that belongs to the calling
 * thread, and passes SQL to a common read, write or insert routine, which turns rows into maps and
 * failures into warnings. The thread that opens the store owns the main connection; other threads
 * get their own, renewed when a generation counter moves on. Tables found or created are
 * remembered until the next open. A Transaction holds the lock for its whole life, and a failed
 * write inside it makes the outermost commit roll back.
 */
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxdbschema_p.h"

#include "hxaccountmanager.h"
#include "hxofflineplayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcStore, "Hx.DBManager")

namespace {

using As = HxDBSchema::As;
using InsertPlan = HxDBEngine::InsertPlan;
using RowText = HxDBEngine::RowText;

// A DOUBLE column keeps an expiry in seconds: as text it must read back as
// the same whole number ("1700000000", not "1.7e+09").
QString textOf(const QVariant &value)
{
    if (value.type() != QVariant::Double)
        return value.toString();
    // Below 9.0e15 a double holds whole numbers exactly and they fit a qint64, so the cast loses
    // nothing. The finite test comes first because casting an infinity or NaN to an integer is
    // undefined.
    const double number = value.toDouble();
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15)
        return QString::number(qint64(number));
    // 17 significant digits are enough to read back the same double, at the price of longer texts:
    // 2.5 stays "2.5", but 0.1 becomes "0.10000000000000001".
    return QString::number(number, 'g', 17);
}

// Gives a column the type its reader expects, whatever type SQLite stored. NULL becomes an empty
// text, 0 or false, so callers can't tell it from a stored value of that kind.
QVariant convert(const QVariant &value, As as)
{
    switch (as) {
    case As::Text:
        return value.isNull() ? QString() : textOf(value);
    case As::Int:
        return value.toInt();
    case As::Int64:
        return value.toLongLong();
    case As::Bool:
        return value.toInt() != 0;
    }
    return value;
}

// A read: its statement, its bound values and how each selected column is
// handed out (key and type), with the texts of its two warnings.
struct Read
{
    const char *table;
    QString sql;
    QVariantList binds;
    // Matched to the selected columns by position, not by name: entry 0 describes the first column
    // of the SELECT. The key may therefore differ from the column name, but order and count must
    // agree with the SQL.
    QList<QPair<QString, As>> fields;
    // A null text makes a missing table or a closed store silent; the read then just yields no
    // rows.
    const char *missing;
    const char *failed;
    // When false, a missing table is not looked for first and shows up as a failed statement
    // instead.
    bool checkTable = true;
    bool appendStatement = false;
};

QJsonArray toJson(const QVariantList &rows)
{
    QJsonArray array;
    for (const QVariant &row : rows)
        array.append(QJsonObject::fromVariantMap(row.toMap()));
    return array;
}

QString escapeLike(QString text)
{
    // The backslash must be doubled first; done later, it would also double the ones added for %
    // and _. For example, "a_1%" becomes "a\_1\%".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}

QString currentUsername()
{
    // Yields an empty name while there is no player or no account manager, and open() then leaves
    // the store closed.
    HxOfflinePlayer *kernel = HxOfflinePlayer::instance();
    return kernel && kernel->accounts() ? kernel->accounts()->username() : QString();
}

} // namespace

// ---- opening

void HxDBManagerPrivate::open(const QString &username)
{
    // Drops the calling thread's worker connection, since this thread becomes the owner. Other
    // threads keep theirs until connection() sees that the generation has changed.
    workerConnections.setLocalData(nullptr);
    // The old connection has to go before a new one is made, because both use Qt's default
    // connection name.
    ownerConnection.reset();
    knownTables.clear();
    // An empty path is the mark of a closed store. It is set again only after the file has opened,
    // so each early return below leaves connection() answering null.
    path.clear();
    ++generation;
    ownerThread = QThread::currentThreadId();
    if (username.isEmpty())
        return;
    const QString folder = dataLocation + QStringLiteral("/database");
    if (!QDir().mkpath(folder)) {
        qCWarning(lcStore) << "create database path create failed!";
        return;
    }
    const QString file = folder + QLatin1Char('/') + HxDBManager::fileNameFor(username);
    ownerConnection = std::make_unique<HxDBConnection>(QLatin1String(QSqlDatabase::defaultConnection), file);
    // After Qt's SQL module registered its own clean-up (at the first driver
    // made, which the first connection did), so that ours runs first: the
    // routine registered last runs first, and Qt's deletes every driver,
    // closing each file.
    static bool cleanupRegistered = false;
    // open() runs again on every change of user, but the routine must be registered just once, or
    // shutdown() would run several times at exit.
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        qAddPostRoutine(&HxDBManagerPrivate::shutdown);
    }
    if (!ownerConnection->database().isOpen()) {
        ownerConnection.reset();
        return;
    }
    path = file;
    createMissingTables();
}

// Switches the store to another user's file; an empty name closes it. The caller's thread becomes
// the owner of the main connection, so later calls from the previous owner thread get a worker
// connection.
void HxDBManagerPrivate::reopen(const QString &username)
{
    HxDBManagerPrivate *d = HxDBManager::instance()->d_func();
    QMutexLocker locker(&d->mutex);
    d->open(username);
}

void HxDBManagerPrivate::shutdown()
{
    HxDBManagerPrivate *d = HxDBManager::instance()->d_func();
    // Every operation holds the store's lock, so no thread is using its
    // statements meanwhile.
    QMutexLocker locker(&d->mutex);
    d->ownerConnection.reset();
    // With the path empty and the generation moved on, a late store call finds no connection and
    // gives an empty result or a warning instead of touching a closed file.
    d->path.clear();
    ++d->generation;
    HxDBConnection::releaseAllStatements();
}

// Creates the schema's tables that the file lacks. One failure does not stop the others: the table
// stays out of knownTables, so ensureTable() tries again when it is next needed.
void HxDBManagerPrivate::createMissingTables()
{
    const QStringList present = ownerConnection->database().tables();
    for (const HxDBSchema::Table &table : HxDBSchema::tables()) {
        const QString name = QLatin1String(table.name);
        if (present.contains(name)) {
            knownTables.insert(name);
            continue;
        }
        QSqlQuery query(ownerConnection->database());
        if (query.exec(HxDBSchema::createStatement(table)))
            knownTables.insert(name);
        else
            qCWarning(lcStore) << table.createWarning;
    }
}

// Returns the connection the calling thread may use, or null when the store is closed. A Qt SQL
// connection may be used only from the thread that created it, hence one per thread. Call it with
// the lock held, as path, generation and ownerThread are shared.
HxDBConnection *HxDBManagerPrivate::connection()
{
    if (path.isEmpty())
        return nullptr;
    if (QThread::currentThreadId() == ownerThread)
        return ownerConnection.get();
    // Local data can be present and still be null, because open() stores a null pointer, so both
    // are tested. A different generation means the connection belongs to an earlier open, perhaps
    // to another user's file.
    if (!workerConnections.hasLocalData() || !workerConnections.localData()
        || workerGenerations.localData() != generation) {
        workerConnections.setLocalData(nullptr);
        // Thread id and generation together keep the names apart: thread 0x7f3a in generation 2
        // gets "hxdb-7f3a-2", and "hxdb-7f3a-3" after a reopen. Reusing a registered name would
        // make Qt replace the connection behind it.
        const QString name
            = QStringLiteral("hxdb-%1-%2").arg(quintptr(QThread::currentThreadId()), 0, 16).arg(generation);
        workerConnections.setLocalData(std::make_shared<HxDBConnection>(name, path));
        workerGenerations.setLocalData(generation);
    }
    return workerConnections.localData().get();
}

// Only a positive answer is remembered. A missing table is looked up again each time, so one
// created later is still found. The set is shared by all threads, which is why the lock must be
// held.
bool HxDBManagerPrivate::tableExists(const QString &table)
{
    if (knownTables.contains(table))
        return true;
    HxDBConnection *c = connection();
    if (!c || !c->database().tables().contains(table))
        return false;
    knownTables.insert(table);
    return true;
}

// Creates the table on first use if the schema knows it. False means that the store is closed, the
// name is not in the schema, or the CREATE failed; only the last of these is logged here.
bool HxDBManagerPrivate::ensureTable(const QString &table)
{
    if (tableExists(table))
        return true;
    HxDBConnection *c = connection();
    const HxDBSchema::Table *spec = HxDBSchema::findTable(table);
    if (!c || !spec)
        return false;
    QSqlQuery query(c->database());
    if (!query.exec(HxDBSchema::createStatement(*spec))) {
        qCWarning(lcStore) << spec->createWarning;
        return false;
    }
    knownTables.insert(table);
    return true;
}

// ---- the shared machinery of reads and writes

namespace {

// Runs a SELECT and returns its rows as maps keyed by the names in read.fields. An empty list can
// mean no match, no table, a closed store or an error; the log alone tells them apart. If stepping
// fails midway, the rows read so far are still returned.
QVariantList runRead(HxDBManagerPrivate *d, const Read &read)
{
    QVariantList rows;
    HxDBConnection *c = d->connection();
    if (!c || (read.checkTable && !d->tableExists(QLatin1String(read.table)))) {
        if (read.missing)
            qCWarning(lcStore).noquote() << read.missing;
        return rows;
    }
    QString error;
    // Keeps the bound texts alive until the statement is released, with room for 16 values; a read
    // with more would need a larger array.
    QByteArray texts[16];
    sqlite3_stmt *statement = HxDBEngine::bound(c, read.sql, read.binds, texts, &error);
    int result = statement ? sqlite3_step(statement) : SQLITE_ERROR;
    while (result == SQLITE_ROW) {
        QVariantMap row;
        // The values must be taken out before the next step, which makes the current row's data
        // invalid.
        for (int i = 0; i < read.fields.size(); ++i)
            row.insert(read.fields.at(i).first,
                       convert(HxDBEngine::columnValue(statement, i), read.fields.at(i).second));
        rows << row;
        result = sqlite3_step(statement);
    }
    if (result != SQLITE_DONE) {
        // SQLite's message describes the latest call on the handle, so it is fetched before the
        // statement is released. Without a statement, the preparing step has already filled in the
        // error.
        const QString text = statement ? QString::fromUtf8(sqlite3_errmsg(c->handle())) : error;
        if (read.appendStatement)
            qCWarning(lcStore).noquote() << read.failed << text << read.sql;
        else
            qCWarning(lcStore).noquote() << read.failed << text;
    }
    if (statement)
        HxDBEngine::release(statement);
    return rows;
}

// Runs one INSERT or UPDATE. True means that the statement completed, not that a row changed: an
// UPDATE whose WHERE matches nothing succeeds too.
bool runWrite(HxDBManagerPrivate *d, const QString &sql, const QVariantList &binds, const char *failed)
{
    HxDBConnection *c = d->connection();
    QString error = QStringLiteral("the store is not open");
    QByteArray texts[16];
    sqlite3_stmt *statement = c ? HxDBEngine::bound(c, sql, binds, texts, &error) : nullptr;
    const int result = statement ? sqlite3_step(statement) : SQLITE_ERROR;
    if (statement) {
        if (result != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(c->handle()));
        HxDBEngine::release(statement);
    }
    if (result == SQLITE_DONE)
        return true;
    qCWarning(lcStore).noquote() << failed << error;
    // Remembers the failure for the enclosing transaction, so that its outermost commit() undoes
    // everything instead of keeping half of the work.
    if (c && c->transactionDepth > 0)
        c->transactionFailed = true;
    return false;
}

// Shared path of the inserts: finds the table's plan, fetches its statement, lets the binder fill
// in the values, then steps and resets. The binder must set every parameter, since values left
// from the previous row are not cleared.
template<typename Binder>
void runInsertWith(HxDBManagerPrivate *d, const char *tableName, const char *failed, Binder bind)
{
    const InsertPlan &plan = HxDBEngine::insertPlan(tableName);
    // Must come before the statement is prepared, because SQLite can't prepare an INSERT for a
    // table that doesn't exist. The result may be ignored: if the table is still missing,
    // preparing fails and is logged below.
    d->ensureTable(plan.table);
    HxDBConnection *c = d->connection();
    QString error = QStringLiteral("the store is not open");
    sqlite3_stmt *statement = c ? c->rawStatement(plan.sql, &error) : nullptr;
    if (statement) {
        // The map and list binders index this by column position, so a table filled through them
        // may have at most 16 columns.
        QByteArray texts[16];
        RowText row;
        bind(plan, statement, texts, &row);
        const int result = sqlite3_step(statement);
        // Every column is bound again for the next row, so the bindings need
        // no clearing; the reset lets go of the texts.
        sqlite3_reset(statement);
        if (result == SQLITE_DONE)
            return;
        // The message is still there after the reset, because sqlite3_reset() reports the failure
        // of the last step again.
        error = QString::fromUtf8(sqlite3_errmsg(c->handle()));
    }
    qCWarning(lcStore).noquote() << failed << error;
    if (c && c->transactionDepth > 0)
        c->transactionFailed = true;
}

// Inserts a row given by column name. Map and plan are both in key order, so one pass over the two
// suffices. With columns catalog_id and parent_id and a row holding catalog_id, extra and
// parent_id, "extra" is skipped. A column absent from the row is bound to an empty QVariant. An
// empty row is ignored.
void runInsert(HxDBManagerPrivate *d, const char *tableName, const QVariantMap &row, const char *failed)
{
    if (row.isEmpty())
        return;
    runInsertWith(d, tableName, failed,
                  [&row](const InsertPlan &plan, sqlite3_stmt *statement, QByteArray *texts, RowText *text) {
                      auto value = row.constBegin();
                      for (const auto &key : plan.sortedKeys) {
                          while (value != row.constEnd() && value.key() < key.first)
                              ++value;
                          const bool given = value != row.constEnd() && value.key() == key.first;
                          // key.second is the column's place in the INSERT, counted from 0, while
                          // SQLite numbers its parameters from 1. Sorting the keys thus doesn't
                          // disturb where a value lands.
                          HxDBEngine::bindValue(statement, key.second + 1, given ? value.value() : QVariant(),
                                                texts[key.second], text);
                      }
                  });
}

// Inserts a row given by position: values follow the order of plan.keys, so a change of column
// order in the schema changes what callers must pass. A short list leaves the remaining columns
// empty, and surplus values are ignored.
void runInsert(HxDBManagerPrivate *d, const char *tableName, const QVariantList &values, const char *failed)
{
    if (values.isEmpty())
        return;
    runInsertWith(
        d, tableName, failed,
        [&values](const InsertPlan &plan, sqlite3_stmt *statement, QByteArray *texts, RowText *text) {
            for (int i = 0; i < plan.keys.size(); ++i)
                HxDBEngine::bindValue(statement, i + 1, i < values.size() ? values.at(i) : QVariant(),
                                      texts[i], text);
        });
}

// Takes the last row when several match, and an empty text when none does.
QString lastText(const QVariantList &rows, const char *key)
{
    return rows.isEmpty() ? QString() : rows.last().toMap().value(QLatin1String(key)).toString();
}

} // namespace

// Same positional insert for an array of HxDBValue, without building a QVariantList. The array is
// read during the call, so it must hold at least count entries until it returns. Columns beyond
// count become NULL.
void HxDBManagerPrivate::insertRow(const char *table, const HxDBValue *values, int count)
{
    HxDBManagerPrivate *d = HxDBManager::instance()->d_func();
    QMutexLocker locker(&d->mutex);
    // Only the wording of the warning depends on this test; any table other than download_tbl is
    // reported as a lesson insert.
    const char *failed = qstrcmp(table, "download_tbl") == 0 ? "insert download file info error:  "
                                                             : "insert lesson info error:  ";
    runInsertWith(
        d, table, failed,
        [values, count](const InsertPlan &plan, sqlite3_stmt *statement, QByteArray *, RowText *text) {
            for (int i = 0; i < plan.keys.size(); ++i) {
                if (i < count)
                    HxDBEngine::bindValue(statement, i + 1, values[i], text);
                else
                    sqlite3_bind_null(statement, i + 1);
            }
        });
}

// ---- the store

HxDBManager::HxDBManager(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDBManagerPrivate(this))
{
}

HxDBManager::~HxDBManager() = default;

// Creates the store on the first call and opens it for the current user, which makes the calling
// thread the owner of the main connection. The creation lock is held until the file is open, so a
// second thread can't receive a half-opened store.
HxDBManager *HxDBManager::instance()
{
    static QMutex creation;
    static HxDBManager *store = nullptr;
    QMutexLocker locker(&creation);
    if (!store) {
        store = new HxDBManager;
        HxDBManagerPrivate *d = store->d_func();
        QMutexLocker storeLock(&d->mutex);
        d->dataLocation = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
        d->open(currentUsername());
    }
    return store;
}

QString HxDBManager::fileNameFor(const QString &username)
{
    // Encoding makes any user name a single plain file name: a slash can't lead into another
    // folder, "@" is kept and "~" is encoded. For example, "a b/c@d~" becomes "a%20b%2Fc@d%7E.db".
    return QString::fromLatin1(QUrl::toPercentEncoding(username, "@", "~")) + QStringLiteral(".db");
}

// Returns a copy taken under the lock; it is empty while the store is closed.
QString HxDBManager::databasePath() const
{
    Q_D(const HxDBManager);
    QMutexLocker locker(&const_cast<HxDBManagerPrivate *>(d)->mutex);
    return d->path;
}

HxDBManager::Transaction::Transaction(HxDBManager *store)
    : m_store(store)
    , m_open(false)
    , m_locked(true)
{
    HxDBManagerPrivate *d = store->d_func();
    // Held until commit(), rollback() or the destructor, so other threads' store calls wait
    // meanwhile. The store calls made inside the transaction lock it again on the same thread,
    // which requires a recursive mutex.
    d->mutex.lock();
    HxDBConnection *c = d->connection();
    if (!c)
        return;
    // SQLite has no nested BEGIN, so only the outermost object starts a transaction; inner ones
    // just raise the depth. The failure mark is cleared here alone, so an inner object can't wipe
    // out an earlier failure.
    if (c->transactionDepth == 0) {
        c->transactionFailed = false;
        if (!c->database().transaction()) {
            qCWarning(lcStore) << "cannot begin a transaction:" << c->database().lastError().text();
            return;
        }
    }
    ++c->transactionDepth;
    m_open = true;
}

// Leaving the scope commits, even on an early return, so work to be dropped needs an explicit
// rollback(). If the transaction never began, only the lock is given back.
HxDBManager::Transaction::~Transaction()
{
    if (m_open)
        commit();
    else if (m_locked)
        m_store->d_func()->mutex.unlock();
}

// Must run on the thread that made the object, as both the lock and the connection belong to it.
// At depth 2 it merely goes down to 1 and returns true; the real commit, and the real result, come
// from the outermost call. A second call returns false.
bool HxDBManager::Transaction::commit()
{
    HxDBManagerPrivate *d = m_store->d_func();
    if (!m_open)
        return false;
    m_open = false;
    HxDBConnection *c = d->connection();
    bool ok = true;
    if (--c->transactionDepth == 0) {
        // A single failed write since the outermost begin is enough to skip the commit and undo
        // the whole transaction.
        ok = !c->transactionFailed && c->database().commit();
        if (!ok)
            c->database().rollback();
    }
    m_locked = false;
    d->mutex.unlock();
    return ok;
}

void HxDBManager::Transaction::rollback()
{
    HxDBManagerPrivate *d = m_store->d_func();
    if (!m_open)
        return;
    m_open = false;
    HxDBConnection *c = d->connection();
    // SQLite can't undo just the inner part here, so the mark dooms the whole transaction: the
    // outermost commit() will roll back and return false, losing the outer object's work as well.
    c->transactionFailed = true;
    if (--c->transactionDepth == 0)
        c->database().rollback();
    m_locked = false;
    d->mutex.unlock();
}

// ---- courses and catalogue

void HxDBManager::insertCourse(const QVariantMap &row)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "course_tbl", row, "insert course info error:  ");
}

QVariantList HxDBManager::getCourseList()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return runRead(d,
                   {"course_tbl",
                    QStringLiteral("SELECT %1 FROM course_tbl").arg(HxDBSchema::courseColumns),
                    {},
                    HxDBSchema::courseFields(),
                    "course_tbl not exist!!!!  ",
                    "select course list error:  "});
}

QJsonArray HxDBManager::getCourseListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    QList<QPair<QString, As>> fields = HxDBSchema::courseFields();
    // Relies on is_class being the last entry of courseFields(); a column appended after it would
    // be converted in its place.
    fields.last().second = As::Int; // is_class travels as a number here
    return toJson(runRead(d,
                          {"course_tbl",
                           QStringLiteral("SELECT %1 FROM course_tbl").arg(HxDBSchema::courseColumns),
                           {},
                           fields,
                           "course_tbl not exist!!!!  ",
                           "select course list error:  "}));
}

QString HxDBManager::getCoursePath(const QString &courseId)
{
    Q_D(HxDBManager);
    if (courseId.isEmpty())
        return QString();
    QMutexLocker locker(&d->mutex);
    const QVariantList rows
        = runRead(d,
                  {"course_tbl",
                   QStringLiteral("SELECT course_path, course_name FROM course_tbl WHERE course_id = ?"),
                   {courseId},
                   HxDBSchema::fieldsOf({{"course_path", As::Text}, {"course_name", As::Text}}),
                   "course_tbl not exist!!!!  ",
                   "select course path error:  "});
    const QString path = lastText(rows, "course_path");
    const QString name = lastText(rows, "course_name");
    // Adds the course's own name at the end: path "A>B" with name "C" gives "A>B>C".
    return name.isEmpty() ? path : path + QLatin1Char('>') + name;
}

void HxDBManager::insertCatalog(const QVariantMap &row)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "catalog_tbl", row, "insert catalog info error:  ");
}

void HxDBManager::insertCatalog(const QVariantList &values)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "catalog_tbl", values, "insert catalog info error:  ");
}

// An empty parentId is not turned away; it is looked up like any other value.
QVariantList HxDBManager::getCatalogList(const QString &parentId)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return runRead(
        d,
        {"catalog_tbl",
         QStringLiteral("SELECT %1 FROM catalog_tbl WHERE parent_id = ?").arg(HxDBSchema::catalogColumns),
         {parentId},
         HxDBSchema::catalogFields(),
         "catalog_tbl not exist!!!!  ",
         "select catalog list error:  "});
}

QJsonArray HxDBManager::getCatalogListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return toJson(runRead(d,
                          {"catalog_tbl",
                           QStringLiteral("SELECT %1 FROM catalog_tbl").arg(HxDBSchema::catalogColumns),
                           {},
                           HxDBSchema::catalogFields(),
                           "catalog_tbl not exist!!!!  ",
                           "select catalog list error:  "}));
}

// An empty result can mean an unknown catalogId, an entry without a parent, or a failed read.
QString HxDBManager::getCatalogParentId(const QString &catalogId)
{
    Q_D(HxDBManager);
    if (catalogId.isEmpty())
        return QString();
    QMutexLocker locker(&d->mutex);
    return lastText(runRead(d,
                            {"catalog_tbl",
                             QStringLiteral("SELECT parent_id FROM catalog_tbl WHERE catalog_id = ?"),
                             {catalogId},
                             HxDBSchema::fieldsOf({{"parent_id", As::Text}}),
                             "catalog_tbl not exist!!!!  ",
                             "select catalog parent id error:  "}),
                    "parent_id");
}

QString HxDBManager::getCatalogPath(const QString &catalogId)
{
    Q_D(HxDBManager);
    if (catalogId.isEmpty())
        return QString();
    QMutexLocker locker(&d->mutex);
    const QVariantList rows
        = runRead(d,
                  {"catalog_tbl",
                   QStringLiteral("SELECT catalog_name, catalog_path FROM catalog_tbl WHERE catalog_id = ?"),
                   {catalogId},
                   HxDBSchema::fieldsOf({{"catalog_name", As::Text}, {"catalog_path", As::Text}}),
                   "catalog_tbl not exist!!!!  ",
                   "select catalog path error:  "});
    const QString name = lastText(rows, "catalog_name");
    const QString path = lastText(rows, "catalog_path");
    // Here the name goes in front, the reverse of getCoursePath(): name "C" with path "B>A" gives
    // "C>B>A".
    return path.isEmpty() ? name : name + QLatin1Char('>') + path;
}

// ---- lesson titles and lessons

void HxDBManager::insertLessonTitle(const QVariantMap &row)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "lesson_title_tbl", row, "insert lesson title info error:  ");
}

QVariantList HxDBManager::getLessonTitleList(const QString &parentId)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return runRead(
        d,
        {"lesson_title_tbl",
         QStringLiteral(
             "SELECT catalog_id, catalog_name, parent_id FROM lesson_title_tbl WHERE parent_id = ?"),
         {parentId},
         HxDBSchema::fieldsOf(
             {{"catalog_id", As::Text}, {"catalog_name", As::Text}, {"parent_id", As::Text}}),
         "lesson_title_tbl not exist!!!!  ",
         "select lesson title list error:  "});
}

// Unlike getLessonTitleList(), this returns titles under every parent and adds lesson_count, which
// is handed out as text: a stored 12 arrives as "12".
QJsonArray HxDBManager::getLessonTitleListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return toJson(runRead(
        d,
        {"lesson_title_tbl",
         QStringLiteral("SELECT catalog_id, catalog_name, lesson_count, parent_id FROM lesson_title_tbl"),
         {},
         HxDBSchema::fieldsOf({{"catalog_id", As::Text},
                               {"catalog_name", As::Text},
                               {"lesson_count", As::Text},
                               {"parent_id", As::Text}}),
         "lesson_title_tbl not exist!!!!  ",
         "select lesson title list error:  "}));
}

QString HxDBManager::getLessonTitleParentId(const QString &catalogId)
{
    Q_D(HxDBManager);
    if (catalogId.isEmpty())
        return QString();
    QMutexLocker locker(&d->mutex);
    return lastText(runRead(d,
                            {"lesson_title_tbl",
                             QStringLiteral("SELECT parent_id FROM lesson_title_tbl WHERE catalog_id = ?"),
                             {catalogId},
                             HxDBSchema::fieldsOf({{"parent_id", As::Text}}),
                             "lesson_title_tbl not exist!!!!  ",
                             "select lesson title parent id error:  "}),
                    "parent_id");
}

void HxDBManager::insertLesson(const QVariantMap &row)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "lesson_tbl", row, "insert lesson info error:  ");
}

void HxDBManager::insertLesson(const QVariantList &values)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "lesson_tbl", values, "insert lesson info error:  ");
}

// Finds lessons whose parent_id is the given id or contains it as a whole part between
// underscores. For "12" the four conditions accept "12", "12_7", "3_12" and "3_12_7", but not
// "112" or "120_7". An empty id returns early, since the patterns would then match ids that merely
// begin or end with an underscore.
QVariantList HxDBManager::getLessonList(const QString &parentId)
{
    Q_D(HxDBManager);
    if (parentId.isEmpty())
        return QVariantList();
    QMutexLocker locker(&d->mutex);
    // The exact comparison takes the raw id, while the patterns need the escaped one. Unescaped,
    // the underscore in "a_1" would stand for any character and let "ab1" through.
    const QString part = escapeLike(parentId);
    return runRead(
        d,
        {"lesson_tbl",
         QStringLiteral("SELECT %1 FROM lesson_tbl WHERE parent_id = ? OR parent_id LIKE ? ESCAPE '\\' "
                        "OR parent_id LIKE ? ESCAPE '\\' OR parent_id LIKE ? ESCAPE '\\'")
             .arg(HxDBSchema::lessonColumns),
         {parentId, part + QStringLiteral("\\_%"), QStringLiteral("%\\_") + part,
          QStringLiteral("%\\_") + part + QStringLiteral("\\_%")},
         HxDBSchema::lessonFields(),
         "lesson_tbl not exist!!!!  ",
         "lesson download statue get failed:  "});
}

// If several rows share the id, the last one read is returned; an unknown or empty id gives an
// empty object.
QJsonObject HxDBManager::getLesson(const QString &lessonId)
{
    Q_D(HxDBManager);
    if (lessonId.isEmpty())
        return QJsonObject();
    QMutexLocker locker(&d->mutex);
    const QVariantList rows = runRead(
        d,
        {"lesson_tbl",
         QStringLiteral("SELECT %1 FROM lesson_tbl WHERE lesson_id = ?").arg(HxDBSchema::lessonColumns),
         {lessonId},
         HxDBSchema::lessonFields(),
         "lesson_tbl not exist!!!!  ",
         "lesson data get failed:  "});
    return rows.isEmpty() ? QJsonObject() : QJsonObject::fromVariantMap(rows.last().toMap());
}

QJsonArray HxDBManager::getLessonListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return toJson(runRead(d,
                          {"lesson_tbl",
                           QStringLiteral("SELECT %1 FROM lesson_tbl").arg(HxDBSchema::lessonColumns),
                           {},
                           HxDBSchema::lessonFields(),
                           "lesson_tbl not exist!!!!  ",
                           "lesson download statue get failed:  "}));
}

// Returns 0 for an unknown lesson and on a failed read, just as for a stored 0.
int HxDBManager::getDownloadState(const QString &lessonId)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    Read read {"lesson_tbl",
               QStringLiteral("SELECT is_download FROM lesson_tbl WHERE lesson_id = ?"),
               {lessonId},
               HxDBSchema::fieldsOf({{"is_download", As::Int}}),
               "lesson_tbl not exist!!!!  ",
               "lesson download statue get failed:  "};
    read.appendStatement = true;
    const QVariantList rows = runRead(d, read);
    return rows.isEmpty() ? 0 : rows.last().toMap().value(QStringLiteral("is_download")).toInt();
}

// Collects all lessons with a non-zero state in one query, keyed by lesson id. The LEFT JOIN keeps
// a lesson that has no download row, with an empty path. If the join yields an id twice, the later
// row replaces the earlier one.
QHash<QString, QPair<int, QString>> HxDBManager::getDownloadStates()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    Read read {
        "lesson_tbl",
        QStringLiteral(
            "SELECT l.lesson_id, l.is_download, d.save_path FROM lesson_tbl l LEFT JOIN download_tbl d "
            "ON d.lesson_id = l.lesson_id WHERE l.is_download != 0"),
        {},
        HxDBSchema::fieldsOf({{"lesson_id", As::Text}, {"is_download", As::Int}, {"save_path", As::Text}}),
        "lesson_tbl not exist!!!!  ",
        "lesson download statue get failed:  "};
    QHash<QString, QPair<int, QString>> states;
    for (const QVariant &value : runRead(d, read)) {
        const QVariantMap row = value.toMap();
        states.insert(row.value(QStringLiteral("lesson_id")).toString(),
                      qMakePair(row.value(QStringLiteral("is_download")).toInt(),
                                row.value(QStringLiteral("save_path")).toString()));
    }
    return states;
}

// Changes an existing lesson row only; for an unknown lessonId nothing is stored and no warning
// appears.
void HxDBManager::setDownloadState(const QString &lessonId, int state)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runWrite(d, QStringLiteral("UPDATE lesson_tbl SET is_download = ? WHERE lesson_id = ?"),
             {state, lessonId}, "lesson download statue update failed:  ");
}

// ---- downloads and play positions

void HxDBManager::insertDownload(const QVariantMap &row)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "download_tbl", row, "insert download file info error:  ");
}

void HxDBManager::insertDownload(const QVariantList &values)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runInsert(d, "download_tbl", values, "insert download file info error:  ");
}

// Queries id by id, so the items follow the order of lessonIds. An id without a download row adds
// nothing, so the result can be shorter than the input and must not be matched to it by index.
QVariantList HxDBManager::getPlayItem(const QStringList &lessonIds)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    QVariantList items;
    for (const QString &id : lessonIds) {
        Read read {"download_tbl",
                   QStringLiteral("SELECT lesson_id, lesson_name, save_path, current_postion, totle_time "
                                  "FROM download_tbl WHERE lesson_id = ?"),
                   {id},
                   HxDBSchema::fieldsOf({{"lesson_id", As::Text},
                                         {"lesson_name", As::Text},
                                         {"url", As::Text},
                                         {"postion", As::Int},
                                         {"duration", As::Int}}),
                   nullptr,
                   "search play item error:  "};
        read.checkTable = false;
        items += runRead(d, read);
    }
    return items;
}

// A download counts as history once its position is above 0, so rows with 0 or NULL are left out.
// The query sets no order, so callers that need one must sort, for instance by last_time.
QVariantList HxDBManager::getHistoryList()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    Read read {
        "download_tbl",
        QStringLiteral("SELECT lesson_id, lesson_name, save_path, current_postion, totle_time, last_time, "
                       "parent_id FROM download_tbl WHERE current_postion > 0"),
        {},
        HxDBSchema::fieldsOf({{"lesson_id", As::Text},
                              {"lesson_name", As::Text},
                              {"url", As::Text},
                              {"postion", As::Int},
                              {"duration", As::Int},
                              {"last_time", As::Int64},
                              {"parent_id", As::Text}}),
        nullptr,
        "search play item error:  "};
    read.checkTable = false;
    return runRead(d, read);
}

// Updates an existing download row; without one the call has no effect. Storing position 0 takes
// the lesson out of getHistoryList().
void HxDBManager::updatePlayPosition(const QString &lessonId, int position, qint64 lastTime)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    runWrite(d,
             QStringLiteral("UPDATE download_tbl SET current_postion = ?, last_time = ? WHERE lesson_id = ?"),
             {position, lastTime, lessonId}, "file play time update failed:  ");
}

QString HxDBManager::getSavePath(const QString &lessonId)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    // Asking first keeps a missing table or a closed store silent, which is also why the read
    // below has no text for that case.
    if (!d->tableExists(QStringLiteral("download_tbl")))
        return QString();
    return lastText(runRead(d,
                            {"download_tbl",
                             QStringLiteral("SELECT save_path FROM download_tbl WHERE lesson_id = ?"),
                             {lessonId},
                             HxDBSchema::fieldsOf({{"save_path", As::Text}}),
                             nullptr,
                             "get download path failed:  "}),
                    "save_path");
}

// Gives one entry per download row, so a row without a path contributes an empty text.
QStringList HxDBManager::getSavePathList()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    QStringList paths;
    const QVariantList rows = runRead(d,
                                      {"download_tbl",
                                       QStringLiteral("SELECT save_path FROM download_tbl"),
                                       {},
                                       HxDBSchema::fieldsOf({{"save_path", As::Text}}),
                                       "download_tbl not exist!!!!  ",
                                       "get download file save path failed:  "});
    for (const QVariant &row : rows)
        paths << row.toMap().value(QStringLiteral("save_path")).toString();
    return paths;
}

// Unlike getPlayItem(), the keys here are the column names themselves, spelling included, so
// whoever reads the JSON depends on "downlaod_time" and "totle_time" as written.
QJsonArray HxDBManager::getDownloadListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return toJson(runRead(
        d,
        {"download_tbl",
         QStringLiteral("SELECT lesson_id, lesson_name, file_name, download_url, save_path, downlaod_time, "
                        "current_postion, totle_time, last_time, parent_id FROM download_tbl"),
         {},
         HxDBSchema::fieldsOf({{"lesson_id", As::Text},
                               {"lesson_name", As::Text},
                               {"file_name", As::Text},
                               {"download_url", As::Text},
                               {"save_path", As::Text},
                               {"downlaod_time", As::Int64},
                               {"current_postion", As::Int},
                               {"totle_time", As::Int},
                               {"last_time", As::Int64},
                               {"parent_id", As::Text}}),
         "download_tbl not exist!!!!  ",
         "get download path failed:  "}));
}

// ---- configuration

QString HxDBManager::getConfigValue(const QString &key)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    // Creates the table when it is missing, so the read below needs no check of its own. On a
    // closed store this returns an empty text, the same as for an unknown key.
    if (!d->ensureTable(QStringLiteral("config_tbl")))
        return QString();
    Read read {"config_tbl", QStringLiteral("SELECT value FROM config_tbl WHERE key = ?"),
               {key},        HxDBSchema::fieldsOf({{"value", As::Text}}),
               nullptr,      "select download dir from config table failed!"};
    read.checkTable = false;
    return lastText(runRead(d, read), "value");
}

void HxDBManager::setConfigValue(const QString &key, const QString &value)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    d->ensureTable(QStringLiteral("config_tbl"));
    // OR REPLACE acts on a uniqueness conflict, so overwriting an old value depends on key being
    // unique in config_tbl. The earlier row is deleted and a new one is written.
    runWrite(d, QStringLiteral("INSERT OR REPLACE INTO config_tbl (key, value) VALUES (?, ?)"), {key, value},
             "set config info to config table failed!");
}
