/*
 * Keeps SQLite connections with the statements prepared on them, moves values between Qt and
 * SQLite, and builds each table's insert statement once. Statements belong to their connection and
 * are shared by text, so a user takes one, binds it, runs it and hands it to release() before that
 * text is used again. Text is bound without a copy (SQLITE_STATIC), so the caller has to keep it
 * alive until then. A set of connections under a mutex lets releaseAllStatements() reach those of
 * every thread.
 */
#include "hxdbengine_p.h"
#include "hxdbschema_p.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>

#include <sqlite3.h>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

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
    }
    db.setDatabaseName(path);
    // The option is in milliseconds: a lock held by another connection is waited for up to five
    // seconds before an operation fails as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        qCWarning(lcStore) << "DB Open Error:" << db.lastError().text();
        return;
    }
    const QVariant handle = db.driver()->handle();
    // The variant holds the pointer itself, hence the extra indirection. The type name is compared
    // because a handle of another type would be misread.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
}

HxDBConnection::~HxDBConnection()
{
    {
        // Taken out of the set first, so releaseAllStatements() has either finished with this
        // connection before the lock is given or no longer sees it.
        QMutexLocker locker(&g_connectionsMutex);
        g_connections.remove(this);
    }
    releaseStatements();
    {
        // The local QSqlDatabase must be gone before removeDatabase(), which otherwise warns that
        // the connection is still in use; the block sees to that.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void HxDBConnection::releaseStatements()
{
    // Each entry of m_rawStatements is also in this map, so walking it alone finalizes each
    // statement exactly once. Both maps are then cleared, or a later lookup would return a dead
    // pointer.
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

void HxDBConnection::releaseAllStatements()
{
    QMutexLocker connections(&g_connectionsMutex);
    for (HxDBConnection *connection : qAsConst(g_connections))
        connection->releaseStatements();
}

// ---- binding and reading

QVariant HxDBEngine::columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        // The byte count is asked for after the text, once SQLite has converted it to UTF-16, and
        // is halved: "ab" gives 4 bytes and 2 characters. QString copies them, since SQLite's
        // buffer does not last beyond the next step or reset.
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

sqlite3_stmt *HxDBEngine::bound(HxDBConnection *c, const QString &sql, const QVariantList &binds,
                                QByteArray *texts, QString *error)
{
    sqlite3_stmt *statement = c->statement(sql, error);
    if (!statement)
        return nullptr;
    // SQLite counts parameters from 1, the list from 0. At most 16 values are bound, so `texts`
    // needs a slot for each value up to that number.
    for (int i = 0; i < binds.size() && i < 16; ++i)
        bindValue(statement, i + 1, binds.at(i), texts[i]);
    return statement;
}

void HxDBEngine::release(sqlite3_stmt *statement)
{
    // A statement must be reset before it can be bound again, and a reset leaves the bindings in
    // place; clearing them drops the pointers into the caller's text.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void HxDBEngine::bindValue(sqlite3_stmt *statement, int index, const QVariant &value, QByteArray &text,
                           RowText *row)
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
        // ASCII text has one byte per character, so size() is its byte count. The UTF-16 call also
        // wants bytes, hence the doubling.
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

void HxDBEngine::bindValue(sqlite3_stmt *statement, int index, const HxDBValue &value, RowText *row)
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
        // SQLite binds NULL for a null pointer, so "" takes its place to keep an empty text a
        // text.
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

// ---- insert plans

namespace {

// Plans are kept by the table's address and not removed, so the references handed out and the
// address of plan.sql, which serves rawStatement() as a key, stay valid.
const HxDBEngine::InsertPlan &planOf(const HxDBSchema::Table &table)
{
    static QHash<const HxDBSchema::Table *, HxDBEngine::InsertPlan> plans;
    auto it = plans.find(&table);
    if (it == plans.end()) {
        HxDBEngine::InsertPlan plan;
        plan.table = QLatin1String(table.name);
        for (const HxDBSchema::Column &column : table.columns)
            plan.keys << QLatin1String(column.name);
        plan.sql = HxDBSchema::insertStatement(table);
        // Columns named b and a, in that order, give the pairs (a, 1) and (b, 0): the number is
        // the place in `keys` and survives the sort.
        for (int i = 0; i < plan.keys.size(); ++i)
            plan.sortedKeys << qMakePair(plan.keys.at(i), i);
        std::sort(plan.sortedKeys.begin(), plan.sortedKeys.end());
        it = plans.insert(&table, plan);
    }
    return *it;
}

} // namespace

const HxDBEngine::InsertPlan &HxDBEngine::insertPlan(const char *tableName)
{
    static QHash<const char *, const InsertPlan *> byLiteral;
    // The key is the pointer, not the characters. The same name at another address only adds an
    // entry for the same plan, but a reused buffer would find the plan of its earlier name.
    const InsertPlan *&plan = byLiteral[tableName];
    if (!plan)
        plan = &planOf(*HxDBSchema::findTable(QLatin1String(tableName)));
    return *plan;
}
