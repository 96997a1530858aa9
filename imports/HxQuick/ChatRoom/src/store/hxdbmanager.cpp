#include "hxdbmanager.h"

#include "hxchatglobal.h"
#include "hxdbmanager_p.h"

#include <QCoreApplication>
#include <QDateTime>

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcChatDatabase, "Hx.ChatRoom.Database")

namespace {

const char connectionName[] = "HxChatRoomCache";
const HxDBManagerPrivate::Table discuss {HxChatSql::discussTable, "Discuss"};
const HxDBManagerPrivate::Table administration {HxChatSql::administrationTable, "Administration"};
// In the order of the statements' columns (1 to 7 of a page row).
const QString columns[]
    = {QStringLiteral("userName"),   QStringLiteral("userID"), QStringLiteral("messageID"),
       QStringLiteral("userType"),   QStringLiteral("time"),   QStringLiteral("isSpecialMessage"),
       QStringLiteral("messageBody")};

} // namespace

HxDBManager *HxDBManager::instance()
{
    static HxDBManager manager;
    return &manager;
}

namespace {
HxDBManagerPrivate *s_manager = nullptr;

// The manager lives until the process ends, but Qt's SQL module cannot free a
// statement once its own globals are gone (a QSqlQuery then keeps its result):
// statements and file go when the application object does.
void releaseStatements()
{
    if (s_manager) {
        s_manager->forgetStatements();
        s_manager->connection.close();
    }
}
} // namespace

HxDBManager::HxDBManager()
    : d_ptr(new HxDBManagerPrivate)
{
    Q_D(HxDBManager);
    d->connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(connectionName));
    s_manager = d;
    qAddPostRoutine(releaseStatements);
}

HxDBManager::~HxDBManager()
{
    Q_D(HxDBManager);
    s_manager = nullptr;
    d->forgetStatements();
    d->connection.close();
    d->connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(connectionName));
}

QString HxDBManager::databaseFileName(const QString &roomID)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (plain.match(roomID).hasMatch())
        return roomID + QStringLiteral(".db");
    return QLatin1Char('%') + QString::fromLatin1(roomID.toUtf8().toHex()) + QStringLiteral(".db");
}

void HxDBManager::open(const QString &roomID)
{
    Q_D(HxDBManager);
    const QString path = chatDataPath() + QLatin1Char('/') + databaseFileName(roomID);
    if (!ensurePath(chatPicturesPath()))
        return;
    d->forgetStatements();
    d->rowCounts.clear();
    if (d->connection.isOpen() && d->connection.databaseName() != path)
        d->connection.close();
    d->connection.setDatabaseName(path);
    if (!d->connection.isOpen() && !d->connection.open()) {
        qCDebug(lcChatDatabase) << "DB Open Error:" << d->connection.lastError();
        return;
    }
    // The room's cache of what the server holds, written on the GUI thread
    // in batches while messages arrive: each commit of the default rollback
    // journal waits for several syncs of the disk, which on a busy disk
    // held the window for hundreds of ms. A write-ahead log synchronised
    // only at its checkpoints keeps every committed batch across a crash of
    // the program; a power cut may lose the last ones, which the server
    // still has.
    QSqlQuery pragma(d->connection);
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        qCDebug(lcChatDatabase) << "journal settings not taken:" << pragma.lastError().text();
    dropTables();
    createTables();
}

void HxDBManagerPrivate::forgetStatements()
{
    // SQLite closes no file that still has statements.
    for (sqlite3_stmt *stmt : qAsConst(rawStatements))
        sqlite3_finalize(stmt);
    rawStatements.clear();
}

bool HxDBManagerPrivate::drop(const Table &table)
{
    rowCounts.remove(table.name);
    if (!connection.tables().contains(QLatin1String(table.name)))
        return true;
    QSqlQuery query(connection);
    if (query.prepare(HxChatSql::dropTable(table.name)) && query.exec())
        return true;
    qCDebug(lcChatDatabase).noquote() << table.label << "Table Drop Error:" << query.lastError().text();
    return false;
}

bool HxDBManagerPrivate::create(const Table &table)
{
    rowCounts.remove(table.name);
    if (connection.tables().contains(QLatin1String(table.name)))
        return true;
    QSqlQuery query(connection);
    if (query.prepare(HxChatSql::createTable(table.name)) && query.exec())
        return true;
    qCDebug(lcChatDatabase).noquote() << table.label << "Table Create Error:" << query.lastError().text();
    return false;
}

bool HxDBManager::dropTables()
{
    Q_D(HxDBManager);
    return d->drop(discuss) && d->drop(administration);
}

bool HxDBManager::createTables()
{
    Q_D(HxDBManager);
    return d->create(discuss) && d->create(administration);
}

int HxDBManagerPrivate::count(const Table &table, const char *errorText)
{
    const auto known = rowCounts.constFind(table.name);
    if (known != rowCounts.constEnd())
        return known.value();
    QSqlQuery query(connection);
    if (!query.prepare(HxChatSql::countRows(table.name)) || !query.exec()) {
        qCDebug(lcChatDatabase).noquote() << errorText << query.lastError().text();
        return 0;
    }
    if (!query.next())
        return 0;
    const int rows = query.value(0).toInt();
    rowCounts.insert(table.name, rows);
    return rows;
}

int HxDBManager::discussCount()
{
    return d_func()->count(discuss, "Discuss Data Count Error:");
}

int HxDBManager::administrationCount()
{
    return d_func()->count(administration, "Administartion Data Count Error:");
}

namespace {

// The columns by name in the order a QVariantMap keeps its keys, each with
// its place in the insert statement: a row is bound in one walk over its map.
struct NamedColumn
{
    QString name;
    int place; // 1-based, as SQLite counts parameters
};

const std::vector<NamedColumn> &columnsByName()
{
    static const std::vector<NamedColumn> sorted = [] {
        std::vector<NamedColumn> byName;
        for (int column = 0; column < 7; ++column)
            byName.push_back({columns[column], column + 1});
        std::sort(byName.begin(), byName.end(),
                  [](const NamedColumn &a, const NamedColumn &b) { return a.name < b.name; });
        return byName;
    }();
    return sorted;
}

int bindText(sqlite3_stmt *stmt, int place, const QString &text)
{
    return sqlite3_bind_text16(stmt, place, text.utf16(), text.size() * 2, SQLITE_TRANSIENT);
}

// As Qt's SQLite driver binds a value, so the stored rows stay what they
// were: a null value (a null string too) as NULL, numbers as numbers, texts
// as text. The value outlives the step, so its text is not copied.
int bindValue(sqlite3_stmt *stmt, int place, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, place);
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob(stmt, place, bytes->constData(), bytes->size(), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, place, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, place, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, place, value.toLongLong());
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(value.constData());
        return sqlite3_bind_text16(stmt, place, text->utf16(), text->size() * 2, SQLITE_STATIC);
    }
    case QMetaType::QDateTime:
        return bindText(stmt, place, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(stmt, place, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return bindText(stmt, place, value.toString());
    }
}

} // namespace

// A batch arrives every 50 board messages on the GUI thread: it goes straight
// to the connection's SQLite handle through statements prepared once, since
// Qt's query copies every bound value and the row's map was looked up once
// per column.
bool HxDBManagerPrivate::insert(const Table &table, const QVariantList &list)
{
    qCDebug(lcChatDatabase) << "data folder free space" << diskFreeSpaceMB(chatDataPath()) << "MB";
    sqlite3_stmt *begin = rawStatement(QStringLiteral("BEGIN"));
    sqlite3_stmt *insert = begin ? rawStatement(HxChatSql::insertRow(QLatin1String(table.name))) : nullptr;
    sqlite3_stmt *commit = insert ? rawStatement(QStringLiteral("COMMIT")) : nullptr;
    sqlite3_stmt *rollback = commit ? rawStatement(QStringLiteral("ROLLBACK")) : nullptr;
    if (!rollback || !step(begin)) {
        qCDebug(lcChatDatabase).noquote() << table.label << "Data Insert Error:" << rawError;
        return false;
    }
    const std::vector<NamedColumn> &byName = columnsByName();
    bool ok = true;
    for (int row = 0; ok && row < list.size(); ++row) {
        const QVariant &element = list.at(row);
        // Anything but a map leaves every column NULL.
        if (element.userType() == QMetaType::QVariantMap) {
            const QVariantMap &entry = *static_cast<const QVariantMap *>(element.constData());
            auto column = byName.cbegin();
            for (auto it = entry.cbegin(); ok && it != entry.cend() && column != byName.cend(); ++it) {
                while (column != byName.cend() && column->name < it.key())
                    ++column;
                if (column != byName.cend() && column->name == it.key())
                    ok = bindValue(insert, column->place, it.value()) == SQLITE_OK;
            }
            if (!ok)
                rawError = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(insert)));
        }
        ok = ok && step(insert);
        sqlite3_clear_bindings(insert);
    }
    if (!ok) {
        qCDebug(lcChatDatabase).noquote() << table.label << "Data Insert Error:" << rawError;
        // Nothing of a broken batch stays behind for the next one to commit.
        if (!step(rollback)) {
            qCDebug(lcChatDatabase) << "rollback failed:" << rawError;
            rowCounts.remove(table.name);
        }
        return false;
    }
    if (!step(commit)) {
        qCDebug(lcChatDatabase).noquote() << table.label << "Data Insert Error:" << rawError;
        step(rollback);
        rowCounts.remove(table.name);
        return false;
    }
    const auto known = rowCounts.find(table.name);
    if (known != rowCounts.end())
        known.value() += list.size();
    return true;
}

bool HxDBManager::insertDiscussDatas(const QVariantList &list)
{
    return d_func()->insert(discuss, list);
}

bool HxDBManager::insertAdministrationDatas(const QVariantList &list)
{
    return d_func()->insert(administration, list);
}

sqlite3_stmt *HxDBManagerPrivate::rawStatement(const QString &sql)
{
    const auto known = rawStatements.constFind(sql);
    if (known != rawStatements.constEnd())
        return known.value();
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    auto *db = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.data())
        : nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        rawError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database not open");
        sqlite3_finalize(stmt);
        return nullptr;
    }
    rawStatements.insert(sql, stmt);
    return stmt;
}

bool HxDBManagerPrivate::step(sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        rawError = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

static QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

QVariantList HxDBManagerPrivate::query(const Table &table, int limit, qint64 offset)
{
    QVariantList rows;
    rows.reserve(qMax(0, limit));
    // Pages are the cache's hot path: they are read straight from the
    // connection's SQLite handle, because Qt's driver converts every text to
    // UTF-16 inside SQLite and copies it once more.
    sqlite3_stmt *page = rawStatement(HxChatSql::selectPage(QLatin1String(table.name)));
    int rc = SQLITE_MISUSE;
    if (page) {
        sqlite3_bind_int(page, 1, limit);
        sqlite3_bind_int64(page, 2, qMax<qint64>(0, offset));
        while ((rc = sqlite3_step(page)) == SQLITE_ROW) {
            QVariantMap entry;
            for (int column = 0; column < 7; ++column)
                entry.insert(columns[column], columnValue(page, column + 1));
            rows << entry;
        }
        if (rc != SQLITE_DONE)
            rawError = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(page)));
        sqlite3_reset(page);
    }
    if (rc != SQLITE_DONE) {
        qCDebug(lcChatDatabase).noquote() << table.label << "Data Query Error:" << rawError;
        return {};
    }
    return rows;
}

QVariantList HxDBManager::queryDiscussDatas(int limit, int pageIndex)
{
    return d_func()->query(discuss, limit, qint64(limit) * pageIndex);
}

QVariantList HxDBManager::queryAdministrationDatas(int limit, int pageIndex)
{
    return d_func()->query(administration, limit, qint64(limit) * pageIndex);
}

QVariantList HxDBManager::queryDatasFrom(bool isFromDiscussBoard, int limit, qint64 offset)
{
    Q_D(HxDBManager);
    return d->query(isFromDiscussBoard ? discuss : administration, limit, offset);
}
