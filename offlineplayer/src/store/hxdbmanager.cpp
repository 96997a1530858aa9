#include "hxdbmanager.h"
#include "hxdbmanager_p.h"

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

enum class As { Text, Int, Int64, Bool };

struct Column
{
    const char *name;
    const char *type;
};

struct Table
{
    const char *name;
    QList<Column> columns;
    const char *createWarning;
};

// Reads take columns by position: the order is part of the file format.
const QList<Table> &tables()
{
    static const QList<Table> all = {
        {"download_tbl",
         {{"lesson_id", "TEXT"},
          {"lesson_name", "TEXT"},
          {"file_name", "TEXT"},
          {"download_url", "TEXT"},
          {"save_path", "TEXT"},
          {"downlaod_time", "DOUBLE"},
          {"current_postion", "INTEGER"},
          {"totle_time", "INTEGER"},
          {"last_time", "DOUBLE"},
          {"parent_id", "TEXT"}},
         "create downlaod table failed!"},
        {"lesson_title_tbl",
         {{"catalog_id", "TEXT"},
          {"catalog_name", "TEXT"},
          {"depth", "TEXT"},
          {"has_guide", "TEXT"},
          {"is_audition", "TEXT"},
          {"learning_contents", "TEXT"},
          {"learning_guide", "TEXT"},
          {"learning_target", "TEXT"},
          {"lesson_count", "TEXT"},
          {"parent_id", "TEXT"},
          {"sequence", "TEXT"},
          {"suggest_time_length", "TEXT"},
          {"weight", "TEXT"}},
         "create lesson title table failed!"},
        {"lesson_tbl",
         {{"lesson_id", "TEXT"},
          {"lesson_name", "TEXT"},
          {"lesson_type", "TEXT"},
          {"download_url", "TEXT"},
          {"parent_id", "TEXT"},
          {"sequence", "INTEGER"},
          {"video_length", "INTEGER"},
          {"is_download", "INTEGER"}},
         "create lesson table failed!"},
        {"config_tbl", {{"key", "TEXT"}, {"value", "TEXT"}}, "create config table failed!"},
        {"course_tbl",
         {{"course_id", "TEXT"},
          {"course_name", "TEXT"},
          {"course_path", "TEXT"},
          {"course_type", "TEXT"},
          {"live_type", "TEXT"},
          {"expired_date", "DOUBLE"},
          {"sequence", "INTEGER"},
          {"is_class", "INTEGER"}},
         "create Course table failed!"},
        {"catalog_tbl",
         {{"catalog_id", "TEXT"},
          {"catalog_name", "TEXT"},
          {"catalog_path", "TEXT"},
          {"catalog_type", "TEXT"},
          {"live_type", "TEXT"},
          {"parent_id", "TEXT"},
          {"expired_date", "DOUBLE"},
          {"sequence", "INTEGER"},
          {"is_class", "INTEGER"}},
         "create catalog table failed!"},
    };
    return all;
}

const Table *findTable(const QString &name)
{
    for (const Table &table : tables()) {
        if (name == QLatin1String(table.name))
            return &table;
    }
    return nullptr;
}

QString createStatement(const Table &table)
{
    QStringList columns;
    for (int i = 0; i < table.columns.size(); ++i) {
        const Column &column = table.columns.at(i);
        const bool text = qstrcmp(column.type, "TEXT") == 0;
        columns << QStringLiteral("%1 %2%3 DEFAULT %4")
                       .arg(QLatin1String(column.name), QLatin1String(column.type),
                            i == 0 ? QStringLiteral(" UNIQUE") : QString(),
                            text ? QStringLiteral("''") : QStringLiteral("0"));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QLatin1String(table.name), columns.join(", "));
}

QString insertStatement(const Table &table)
{
    QStringList names;
    QStringList marks;
    for (const Column &column : table.columns) {
        names << QLatin1String(column.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table.name), names.join(", "), marks.join(", "));
}

// A DOUBLE column keeps an expiry in seconds: as text it must read back as
// the same whole number ("1700000000", not "1.7e+09").
QString textOf(const QVariant &value)
{
    if (value.type() != QVariant::Double)
        return value.toString();
    const double number = value.toDouble();
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 17);
}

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
    QList<QPair<QString, As>> fields;
    const char *missing;
    const char *failed;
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
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}

QList<QPair<QString, As>> fieldsOf(std::initializer_list<QPair<const char *, As>> list)
{
    QList<QPair<QString, As>> fields;
    for (const auto &field : list)
        fields << qMakePair(QString::fromLatin1(field.first), field.second);
    return fields;
}

QString currentUsername()
{
    HxOfflinePlayer *kernel = HxOfflinePlayer::instance();
    return kernel && kernel->accounts() ? kernel->accounts()->username() : QString();
}

} // namespace

// ---- connections

namespace {
// Every connection of the process, for shutdown().
QMutex g_connectionsMutex;
QSet<HxDBConnection *> g_connections;
} // namespace

HxDBConnection::HxDBConnection(const QString &name, const QString &path)
    : m_name(name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    {
        QMutexLocker locker(&g_connectionsMutex);
        g_connections.insert(this);
        // After Qt's SQL module registered its own clean-up (at the first
        // driver made), so that ours runs first: the routine registered last
        // runs first, and Qt's deletes every driver, closing each file.
        static bool cleanupRegistered = false;
        if (!cleanupRegistered) {
            cleanupRegistered = true;
            qAddPostRoutine(&HxDBManagerPrivate::shutdown);
        }
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        qCWarning(lcStore) << "DB Open Error:" << db.lastError().text();
        return;
    }
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
}

HxDBConnection::~HxDBConnection()
{
    {
        QMutexLocker locker(&g_connectionsMutex);
        g_connections.remove(this);
    }
    releaseStatements();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void HxDBConnection::releaseStatements()
{
    for (sqlite3_stmt *statement : qAsConst(m_statementsByText))
        sqlite3_finalize(statement);
    m_statementsByText.clear();
    m_rawStatements.clear();
}

sqlite3_stmt *HxDBConnection::rawStatement(const QString &sql, QString *error)
{
    // Keyed by the text's storage: the insert plans keep their statement
    // texts for the life of the process, so no row hashes a whole statement.
    auto it = m_rawStatements.find(sql.constData());
    if (it != m_rawStatements.end())
        return *it;
    sqlite3_stmt *prepared = statement(sql, error);
    if (prepared)
        m_rawStatements.insert(sql.constData(), prepared);
    return prepared;
}

sqlite3_stmt *HxDBConnection::statement(const QString &sql, QString *error)
{
    auto it = m_statementsByText.find(sql);
    if (it != m_statementsByText.end())
        return *it;
    sqlite3_stmt *prepared = nullptr;
    const QByteArray text = sql.toUtf8();
    if (!m_handle
        || sqlite3_prepare_v2(m_handle, text.constData(), text.size(), &prepared, nullptr) != SQLITE_OK) {
        *error = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                          : QStringLiteral("the store is not open");
        sqlite3_finalize(prepared);
        return nullptr;
    }
    m_statementsByText.insert(sql, prepared);
    return prepared;
}

// ---- opening

void HxDBManagerPrivate::open(const QString &username)
{
    workerConnections.setLocalData(nullptr);
    ownerConnection.reset();
    knownTables.clear();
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
    if (!ownerConnection->database().isOpen()) {
        ownerConnection.reset();
        return;
    }
    path = file;
    createMissingTables();
}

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
    d->path.clear();
    ++d->generation;
    QMutexLocker connections(&g_connectionsMutex);
    for (HxDBConnection *connection : qAsConst(g_connections))
        connection->releaseStatements();
}

void HxDBManagerPrivate::createMissingTables()
{
    const QStringList present = ownerConnection->database().tables();
    for (const Table &table : tables()) {
        const QString name = QLatin1String(table.name);
        if (present.contains(name)) {
            knownTables.insert(name);
            continue;
        }
        QSqlQuery query(ownerConnection->database());
        if (query.exec(createStatement(table)))
            knownTables.insert(name);
        else
            qCWarning(lcStore) << table.createWarning;
    }
}

HxDBConnection *HxDBManagerPrivate::connection()
{
    if (path.isEmpty())
        return nullptr;
    if (QThread::currentThreadId() == ownerThread)
        return ownerConnection.get();
    if (!workerConnections.hasLocalData() || !workerConnections.localData()
        || workerGenerations.localData() != generation) {
        workerConnections.setLocalData(nullptr);
        const QString name
            = QStringLiteral("hxdb-%1-%2").arg(quintptr(QThread::currentThreadId()), 0, 16).arg(generation);
        workerConnections.setLocalData(std::make_shared<HxDBConnection>(name, path));
        workerGenerations.setLocalData(generation);
    }
    return workerConnections.localData().get();
}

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

bool HxDBManagerPrivate::ensureTable(const QString &table)
{
    if (tableExists(table))
        return true;
    HxDBConnection *c = connection();
    const Table *spec = findTable(table);
    if (!c || !spec)
        return false;
    QSqlQuery query(c->database());
    if (!query.exec(createStatement(*spec))) {
        qCWarning(lcStore) << spec->createWarning;
        return false;
    }
    knownTables.insert(table);
    return true;
}

// ---- the shared machinery of reads and writes

namespace {

struct RowText;
void bindValue(sqlite3_stmt *statement, int index, const QVariant &value, QByteArray &text,
               RowText *row = nullptr);

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const void *text = sqlite3_column_text16(statement, column);
        return QString(static_cast<const QChar *>(text), sqlite3_column_bytes16(statement, column) / 2);
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QVariant();
    }
}

// Prepares (once per connection) and binds a statement; null with `error`
// set when it does not prepare.
sqlite3_stmt *bound(HxDBConnection *c, const QString &sql, const QVariantList &binds, QByteArray *texts,
                    QString *error)
{
    sqlite3_stmt *statement = c->statement(sql, error);
    if (!statement)
        return nullptr;
    for (int i = 0; i < binds.size() && i < 16; ++i)
        bindValue(statement, i + 1, binds.at(i), texts[i]);
    return statement;
}

void release(sqlite3_stmt *statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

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
    QByteArray texts[16];
    sqlite3_stmt *statement = bound(c, read.sql, read.binds, texts, &error);
    int result = statement ? sqlite3_step(statement) : SQLITE_ERROR;
    while (result == SQLITE_ROW) {
        QVariantMap row;
        for (int i = 0; i < read.fields.size(); ++i)
            row.insert(read.fields.at(i).first, convert(columnValue(statement, i), read.fields.at(i).second));
        rows << row;
        result = sqlite3_step(statement);
    }
    if (result != SQLITE_DONE) {
        const QString text = statement ? QString::fromUtf8(sqlite3_errmsg(c->handle())) : error;
        if (read.appendStatement)
            qCWarning(lcStore).noquote() << read.failed << text << read.sql;
        else
            qCWarning(lcStore).noquote() << read.failed << text;
    }
    if (statement)
        release(statement);
    return rows;
}

bool runWrite(HxDBManagerPrivate *d, const QString &sql, const QVariantList &binds, const char *failed)
{
    HxDBConnection *c = d->connection();
    QString error = QStringLiteral("the store is not open");
    QByteArray texts[16];
    sqlite3_stmt *statement = c ? bound(c, sql, binds, texts, &error) : nullptr;
    const int result = statement ? sqlite3_step(statement) : SQLITE_ERROR;
    if (statement) {
        if (result != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(c->handle()));
        release(statement);
    }
    if (result == SQLITE_DONE)
        return true;
    qCWarning(lcStore).noquote() << failed << error;
    if (c && c->transactionDepth > 0)
        c->transactionFailed = true;
    return false;
}

// What an insert into a table needs, made once: the column keys as the
// maps name them and the statement.
struct InsertPlan
{
    QString table;
    QStringList keys;
    QString sql;
    // The keys in the map's own (sorted) order with their column numbers, so
    // that one walk through the map finds every value.
    QList<QPair<QString, int>> sortedKeys;
};

const InsertPlan &insertPlan(const Table &table)
{
    static QHash<const Table *, InsertPlan> plans;
    auto it = plans.find(&table);
    if (it == plans.end()) {
        InsertPlan plan;
        plan.table = QLatin1String(table.name);
        for (const Column &column : table.columns)
            plan.keys << QLatin1String(column.name);
        plan.sql = insertStatement(table);
        for (int i = 0; i < plan.keys.size(); ++i)
            plan.sortedKeys << qMakePair(plan.keys.at(i), i);
        std::sort(plan.sortedKeys.begin(), plan.sortedKeys.end());
        it = plans.insert(&table, plan);
    }
    return *it;
}

// Texts of one row narrowed to UTF-8 where they are plain ASCII (nearly
// every id, name and address): SQLite stores UTF-8, and a UTF-16 binding
// would have it allocate and convert every value again while it steps.
struct RowText
{
    char bytes[4096];
    int used = 0;

    // Null when `string` is not ASCII or does not fit.
    const char *narrow(const QString &string)
    {
        const int size = string.size();
        if (size > int(sizeof(bytes)) - used)
            return nullptr;
        const ushort *from = string.utf16();
        char *to = bytes + used;
        ushort high = 0;
        for (int i = 0; i < size; ++i) {
            high |= from[i];
            to[i] = char(from[i]);
        }
        if (high >= 0x80)
            return nullptr;
        used += size;
        return to;
    }
};

// Binds one value at `index` (1-based); its text stays alive in `row` or
// `text` until the statement ran.
void bindValue(sqlite3_stmt *statement, int index, const QVariant &value, QByteArray &text, RowText *row)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(statement, index);
        return;
    case QMetaType::Bool:
        sqlite3_bind_int(statement, index, *static_cast<const bool *>(value.constData()) ? 1 : 0);
        return;
    case QMetaType::Int:
        sqlite3_bind_int(statement, index, *static_cast<const int *>(value.constData()));
        return;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, *static_cast<const double *>(value.constData()));
        return;
    case QMetaType::QString: {
        // The caller's value keeps the text alive until the statement ran.
        const QString *string = static_cast<const QString *>(value.constData());
        if (string->isNull()) {
            sqlite3_bind_null(statement, index);
            return;
        }
        if (const char *ascii = row ? row->narrow(*string) : nullptr)
            sqlite3_bind_text(statement, index, ascii, string->size(), SQLITE_STATIC);
        else
            sqlite3_bind_text16(statement, index, string->utf16(), string->size() * 2, SQLITE_STATIC);
        return;
    }
    default:
        if (value.isNull()) {
            sqlite3_bind_null(statement, index);
            return;
        }
        text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), text.size(), SQLITE_STATIC);
    }
}

// The plan of a table by the literal its callers name it with: one lookup
// per row instead of comparing table names.
const InsertPlan &insertPlan(const char *tableName)
{
    static QHash<const char *, const InsertPlan *> byLiteral;
    const InsertPlan *&plan = byLiteral[tableName];
    if (!plan)
        plan = &insertPlan(*findTable(QLatin1String(tableName)));
    return *plan;
}

template<typename Binder>
void runInsertWith(HxDBManagerPrivate *d, const char *tableName, const char *failed, Binder bind)
{
    const InsertPlan &plan = insertPlan(tableName);
    d->ensureTable(plan.table);
    HxDBConnection *c = d->connection();
    QString error = QStringLiteral("the store is not open");
    sqlite3_stmt *statement = c ? c->rawStatement(plan.sql, &error) : nullptr;
    if (statement) {
        QByteArray texts[16];
        RowText row;
        bind(plan, statement, texts, &row);
        const int result = sqlite3_step(statement);
        // Every column is bound again for the next row, so the bindings need
        // no clearing; the reset lets go of the texts.
        sqlite3_reset(statement);
        if (result == SQLITE_DONE)
            return;
        error = QString::fromUtf8(sqlite3_errmsg(c->handle()));
    }
    qCWarning(lcStore).noquote() << failed << error;
    if (c && c->transactionDepth > 0)
        c->transactionFailed = true;
}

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
                          bindValue(statement, key.second + 1, given ? value.value() : QVariant(),
                                    texts[key.second], text);
                      }
                  });
}

void runInsert(HxDBManagerPrivate *d, const char *tableName, const QVariantList &values, const char *failed)
{
    if (values.isEmpty())
        return;
    runInsertWith(
        d, tableName, failed,
        [&values](const InsertPlan &plan, sqlite3_stmt *statement, QByteArray *texts, RowText *text) {
            for (int i = 0; i < plan.keys.size(); ++i)
                bindValue(statement, i + 1, i < values.size() ? values.at(i) : QVariant(), texts[i], text);
        });
}

void bindValue(sqlite3_stmt *statement, int index, const HxDBValue &value, RowText *row)
{
    switch (value.kind) {
    case HxDBValue::Null:
        sqlite3_bind_null(statement, index);
        return;
    case HxDBValue::Int:
        sqlite3_bind_int(statement, index, int(value.number));
        return;
    case HxDBValue::Int64:
        sqlite3_bind_int64(statement, index, value.number);
        return;
    case HxDBValue::Utf8:
        sqlite3_bind_text(statement, index, value.utf8 ? value.utf8 : "", value.size, SQLITE_STATIC);
        return;
    case HxDBValue::Text:
        if (const char *ascii = row->narrow(value.text))
            sqlite3_bind_text(statement, index, ascii, value.text.size(), SQLITE_STATIC);
        else
            sqlite3_bind_text16(statement, index, value.text.utf16(), value.text.size() * 2, SQLITE_STATIC);
        return;
    }
}

QString lastText(const QVariantList &rows, const char *key)
{
    return rows.isEmpty() ? QString() : rows.last().toMap().value(QLatin1String(key)).toString();
}

QList<QPair<QString, As>> kCourseFields()
{
    return fieldsOf({{"course_id", As::Text},
                     {"course_name", As::Text},
                     {"course_path", As::Text},
                     {"course_type", As::Text},
                     {"live_type", As::Text},
                     {"expired_date", As::Text},
                     {"sequence", As::Int},
                     {"is_class", As::Bool}});
}

QList<QPair<QString, As>> kCatalogFields()
{
    return fieldsOf({{"catalog_id", As::Text},
                     {"catalog_name", As::Text},
                     {"catalog_path", As::Text},
                     {"catalog_type", As::Text},
                     {"live_type", As::Text},
                     {"parent_id", As::Text},
                     {"expired_date", As::Text},
                     {"sequence", As::Int},
                     {"is_class", As::Bool}});
}

QList<QPair<QString, As>> kLessonFields()
{
    return fieldsOf({{"lesson_id", As::Text},
                     {"lesson_name", As::Text},
                     {"lesson_type", As::Text},
                     {"download_url", As::Text},
                     {"parent_id", As::Text},
                     {"sequence", As::Int},
                     {"video_length", As::Int},
                     {"is_download", As::Int}});
}

const char kCourseColumns[] = "course_id, course_name, course_path, course_type, live_type, expired_date, "
                              "sequence, is_class";
const char kCatalogColumns[] = "catalog_id, catalog_name, catalog_path, catalog_type, live_type, parent_id, "
                               "expired_date, sequence, is_class";
const char kLessonColumns[] = "lesson_id, lesson_name, lesson_type, download_url, parent_id, sequence, "
                              "video_length, is_download";

} // namespace

void HxDBManagerPrivate::insertRow(const char *table, const HxDBValue *values, int count)
{
    HxDBManagerPrivate *d = HxDBManager::instance()->d_func();
    QMutexLocker locker(&d->mutex);
    const char *failed = qstrcmp(table, "download_tbl") == 0 ? "insert download file info error:  "
                                                             : "insert lesson info error:  ";
    runInsertWith(
        d, table, failed,
        [values, count](const InsertPlan &plan, sqlite3_stmt *statement, QByteArray *, RowText *text) {
            for (int i = 0; i < plan.keys.size(); ++i) {
                if (i < count)
                    bindValue(statement, i + 1, values[i], text);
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
    return QString::fromLatin1(QUrl::toPercentEncoding(username, "@", "~")) + QStringLiteral(".db");
}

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
    d->mutex.lock();
    HxDBConnection *c = d->connection();
    if (!c)
        return;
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

HxDBManager::Transaction::~Transaction()
{
    if (m_open)
        commit();
    else if (m_locked)
        m_store->d_func()->mutex.unlock();
}

bool HxDBManager::Transaction::commit()
{
    HxDBManagerPrivate *d = m_store->d_func();
    if (!m_open)
        return false;
    m_open = false;
    HxDBConnection *c = d->connection();
    bool ok = true;
    if (--c->transactionDepth == 0) {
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
                    QStringLiteral("SELECT %1 FROM course_tbl").arg(kCourseColumns),
                    {},
                    kCourseFields(),
                    "course_tbl not exist!!!!  ",
                    "select course list error:  "});
}

QJsonArray HxDBManager::getCourseListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    QList<QPair<QString, As>> fields = kCourseFields();
    fields.last().second = As::Int; // is_class travels as a number here
    return toJson(runRead(d,
                          {"course_tbl",
                           QStringLiteral("SELECT %1 FROM course_tbl").arg(kCourseColumns),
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
                   fieldsOf({{"course_path", As::Text}, {"course_name", As::Text}}),
                   "course_tbl not exist!!!!  ",
                   "select course path error:  "});
    const QString path = lastText(rows, "course_path");
    const QString name = lastText(rows, "course_name");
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

QVariantList HxDBManager::getCatalogList(const QString &parentId)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return runRead(d,
                   {"catalog_tbl",
                    QStringLiteral("SELECT %1 FROM catalog_tbl WHERE parent_id = ?").arg(kCatalogColumns),
                    {parentId},
                    kCatalogFields(),
                    "catalog_tbl not exist!!!!  ",
                    "select catalog list error:  "});
}

QJsonArray HxDBManager::getCatalogListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return toJson(runRead(d,
                          {"catalog_tbl",
                           QStringLiteral("SELECT %1 FROM catalog_tbl").arg(kCatalogColumns),
                           {},
                           kCatalogFields(),
                           "catalog_tbl not exist!!!!  ",
                           "select catalog list error:  "}));
}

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
                             fieldsOf({{"parent_id", As::Text}}),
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
                   fieldsOf({{"catalog_name", As::Text}, {"catalog_path", As::Text}}),
                   "catalog_tbl not exist!!!!  ",
                   "select catalog path error:  "});
    const QString name = lastText(rows, "catalog_name");
    const QString path = lastText(rows, "catalog_path");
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
         fieldsOf({{"catalog_id", As::Text}, {"catalog_name", As::Text}, {"parent_id", As::Text}}),
         "lesson_title_tbl not exist!!!!  ",
         "select lesson title list error:  "});
}

QJsonArray HxDBManager::getLessonTitleListJson()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    return toJson(runRead(
        d,
        {"lesson_title_tbl",
         QStringLiteral("SELECT catalog_id, catalog_name, lesson_count, parent_id FROM lesson_title_tbl"),
         {},
         fieldsOf({{"catalog_id", As::Text},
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
                             fieldsOf({{"parent_id", As::Text}}),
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

QVariantList HxDBManager::getLessonList(const QString &parentId)
{
    Q_D(HxDBManager);
    if (parentId.isEmpty())
        return QVariantList();
    QMutexLocker locker(&d->mutex);
    const QString part = escapeLike(parentId);
    return runRead(
        d,
        {"lesson_tbl",
         QStringLiteral("SELECT %1 FROM lesson_tbl WHERE parent_id = ? OR parent_id LIKE ? ESCAPE '\\' "
                        "OR parent_id LIKE ? ESCAPE '\\' OR parent_id LIKE ? ESCAPE '\\'")
             .arg(kLessonColumns),
         {parentId, part + QStringLiteral("\\_%"), QStringLiteral("%\\_") + part,
          QStringLiteral("%\\_") + part + QStringLiteral("\\_%")},
         kLessonFields(),
         "lesson_tbl not exist!!!!  ",
         "lesson download statue get failed:  "});
}

QJsonObject HxDBManager::getLesson(const QString &lessonId)
{
    Q_D(HxDBManager);
    if (lessonId.isEmpty())
        return QJsonObject();
    QMutexLocker locker(&d->mutex);
    const QVariantList rows
        = runRead(d,
                  {"lesson_tbl",
                   QStringLiteral("SELECT %1 FROM lesson_tbl WHERE lesson_id = ?").arg(kLessonColumns),
                   {lessonId},
                   kLessonFields(),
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
                           QStringLiteral("SELECT %1 FROM lesson_tbl").arg(kLessonColumns),
                           {},
                           kLessonFields(),
                           "lesson_tbl not exist!!!!  ",
                           "lesson download statue get failed:  "}));
}

int HxDBManager::getDownloadState(const QString &lessonId)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    Read read {"lesson_tbl",
               QStringLiteral("SELECT is_download FROM lesson_tbl WHERE lesson_id = ?"),
               {lessonId},
               fieldsOf({{"is_download", As::Int}}),
               "lesson_tbl not exist!!!!  ",
               "lesson download statue get failed:  "};
    read.appendStatement = true;
    const QVariantList rows = runRead(d, read);
    return rows.isEmpty() ? 0 : rows.last().toMap().value(QStringLiteral("is_download")).toInt();
}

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
        fieldsOf({{"lesson_id", As::Text}, {"is_download", As::Int}, {"save_path", As::Text}}),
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
                   fieldsOf({{"lesson_id", As::Text},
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

QVariantList HxDBManager::getHistoryList()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    Read read {
        "download_tbl",
        QStringLiteral("SELECT lesson_id, lesson_name, save_path, current_postion, totle_time, last_time, "
                       "parent_id FROM download_tbl WHERE current_postion > 0"),
        {},
        fieldsOf({{"lesson_id", As::Text},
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
    if (!d->tableExists(QStringLiteral("download_tbl")))
        return QString();
    return lastText(runRead(d,
                            {"download_tbl",
                             QStringLiteral("SELECT save_path FROM download_tbl WHERE lesson_id = ?"),
                             {lessonId},
                             fieldsOf({{"save_path", As::Text}}),
                             nullptr,
                             "get download path failed:  "}),
                    "save_path");
}

QStringList HxDBManager::getSavePathList()
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    QStringList paths;
    const QVariantList rows = runRead(d,
                                      {"download_tbl",
                                       QStringLiteral("SELECT save_path FROM download_tbl"),
                                       {},
                                       fieldsOf({{"save_path", As::Text}}),
                                       "download_tbl not exist!!!!  ",
                                       "get download file save path failed:  "});
    for (const QVariant &row : rows)
        paths << row.toMap().value(QStringLiteral("save_path")).toString();
    return paths;
}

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
         fieldsOf({{"lesson_id", As::Text},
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
    if (!d->ensureTable(QStringLiteral("config_tbl")))
        return QString();
    Read read {"config_tbl", QStringLiteral("SELECT value FROM config_tbl WHERE key = ?"),
               {key},        fieldsOf({{"value", As::Text}}),
               nullptr,      "select download dir from config table failed!"};
    read.checkTable = false;
    return lastText(runRead(d, read), "value");
}

void HxDBManager::setConfigValue(const QString &key, const QString &value)
{
    Q_D(HxDBManager);
    QMutexLocker locker(&d->mutex);
    d->ensureTable(QStringLiteral("config_tbl"));
    runWrite(d, QStringLiteral("INSERT OR REPLACE INTO config_tbl (key, value) VALUES (?, ?)"), {key, value},
             "set config info to config table failed!");
}
