/*
 * Keeps the chat rows of one room in an SQLite file, in two tables of the same shape. open() must
 * come first: it picks the room's file and recreates both tables empty, after which batches are
 * inserted, counted and read back in pages. The public methods choose a table and leave the work
 * to HxDBManagerPrivate. One connection and one query_ serve all calls, so each prepare replaces
 * the previous statement and calls must not overlap.
 */
#include "hxdbmanager.h"

#include "hxchatglobal.h"
#include "hxdbmanager_p.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlError>

Q_LOGGING_CATEGORY(lcChatDatabase, "Hx.ChatRoom.Database")

namespace {

const char connectionName[] = "HxChatRoomCache";
const HxDBManagerPrivate::Table discuss {HxChatSql::discussTable, "Discuss"};
const HxDBManagerPrivate::Table administration {HxChatSql::administrationTable, "Administration"};
// The order is the binding order for insertRow() and, shifted by one, the result order of
// selectPage(); change all three together.
const char *const columns[]
    = {"userName", "userID", "messageID", "userType", "time", "isSpecialMessage", "messageBody"};

} // namespace

HxDBManager *HxDBManager::instance()
{
    static HxDBManager manager;
    return &manager;
}

HxDBManager::HxDBManager()
    : d_ptr(std::make_unique<HxDBManagerPrivate>())
{
    Q_D(HxDBManager);
    d->connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(connectionName));
    d->query_ = QSqlQuery(d->connection);
}

HxDBManager::~HxDBManager()
{
    Q_D(HxDBManager);
    // Qt wants no query or connection object left when removeDatabase() runs, so both are replaced
    // by empty ones first; otherwise it warns that the connection is still in use.
    d->query_ = QSqlQuery();
    d->connection.close();
    d->connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(connectionName));
}

// Turns a room id into a file name that cannot leave the folder. Plain ids stay readable; others
// become "%" and the hex of their UTF-8 bytes, so "a/b" gives "%612f62.db". A plain id has no "%",
// so the two forms cannot collide.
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
    // Without the pictures folder the database is not opened either.
    if (!ensurePath(chatPicturesPath()))
        return;
    // A new name takes effect only on a closed connection, so another room's file is closed first,
    // after its query is released.
    if (d->connection.isOpen() && d->connection.databaseName() != path) {
        d->query_ = QSqlQuery();
        d->connection.close();
    }
    d->connection.setDatabaseName(path);
    if (!d->connection.isOpen() && !d->connection.open()) {
        qCDebug(lcChatDatabase) << "DB Open Error:" << d->connection.lastError();
        return;
    }
    // The query made earlier may belong to a closed database, so a new one is bound to the open
    // connection.
    d->query_ = QSqlQuery(d->connection);
    // Dropping before creating empties the cache at every successful open, even when the same room
    // is opened again.
    dropTables();
    createTables();
}

bool HxDBManagerPrivate::drop(const Table &table)
{
    // A table that is not there counts as dropped, as on the first open of a file.
    if (!connection.tables().contains(QLatin1String(table.name)))
        return true;
    if (query_.prepare(HxChatSql::dropTable(table.name)) && query_.exec())
        return true;
    qCDebug(lcChatDatabase).noquote() << table.label << "Table Drop Error:" << query_.lastError().text();
    return false;
}

bool HxDBManagerPrivate::create(const Table &table)
{
    if (connection.tables().contains(QLatin1String(table.name)))
        return true;
    if (query_.prepare(HxChatSql::createTable(table.name)) && query_.exec())
        return true;
    qCDebug(lcChatDatabase).noquote() << table.label << "Table Create Error:" << query_.lastError().text();
    return false;
}

bool HxDBManager::dropTables()
{
    Q_D(HxDBManager);
    // Stops at the first failure: if the discuss table cannot be dropped, the administration table
    // is not tried.
    return d->drop(discuss) && d->drop(administration);
}

bool HxDBManager::createTables()
{
    Q_D(HxDBManager);
    return d->create(discuss) && d->create(administration);
}

// Returns 0 for an empty table and also for a failed query; only the log tells them apart.
int HxDBManagerPrivate::count(const Table &table, const char *errorText)
{
    if (!query_.prepare(HxChatSql::countRows(table.name)) || !query_.exec()) {
        qCDebug(lcChatDatabase).noquote() << errorText << query_.lastError().text();
        return 0;
    }
    return query_.next() ? query_.value(0).toInt() : 0;
}

int HxDBManager::discussCount()
{
    return d_func()->count(discuss, "Discuss Data Count Error:");
}

int HxDBManager::administrationCount()
{
    return d_func()->count(administration, "Administartion Data Count Error:");
}

// Writes the batch in one transaction, so either all rows are stored or none. An empty list
// commits nothing and still succeeds.
bool HxDBManagerPrivate::insert(const Table &table, const QVariantList &list)
{
    qCDebug(lcChatDatabase) << "data folder free space" << diskFreeSpaceMB(chatDataPath()) << "MB";
    if (!connection.transaction()) {
        qCDebug(lcChatDatabase).noquote()
            << table.label << "Data Insert Error:" << connection.lastError().text();
        return false;
    }
    // One statement for the batch: the same text for every row, compiled once.
    bool ok = query_.prepare(HxChatSql::insertRow(table.name));
    for (int row = 0; ok && row < list.size(); ++row) {
        const QVariantMap entry = list.at(row).toMap();
        // Binds by position. A key missing from the entry gives an invalid QVariant, which is
        // stored as NULL.
        for (int column = 0; column < 7; ++column)
            query_.bindValue(column, entry.value(QLatin1String(columns[column])));
        ok = query_.exec();
    }
    if (!ok) {
        qCDebug(lcChatDatabase).noquote() << table.label << "Data Insert Error:" << query_.lastError().text();
        // Nothing of a broken batch stays behind for the next one to commit.
        if (!connection.rollback())
            qCDebug(lcChatDatabase) << "rollback failed:" << connection.lastError().text();
        return false;
    }
    return connection.commit();
}

bool HxDBManager::insertDiscussDatas(const QVariantList &list)
{
    return d_func()->insert(discuss, list);
}

bool HxDBManager::insertAdministrationDatas(const QVariantList &list)
{
    return d_func()->insert(administration, list);
}

// Reads one page, counted from 0: limit 20 and pageIndex 2 skip 40 rows. A failed query returns an
// empty list, just like a page past the end.
QVariantList HxDBManagerPrivate::query(const Table &table, int limit, int pageIndex)
{
    QVariantList rows;
    const bool ok = query_.prepare(HxChatSql::selectPage(table.name));
    query_.bindValue(0, limit);
    // Widened before multiplying, so a large page index does not overflow int.
    query_.bindValue(1, qint64(limit) * pageIndex);
    if (!ok || !query_.exec()) {
        qCDebug(lcChatDatabase).noquote() << table.label << "Data Query Error:" << query_.lastError().text();
        return rows;
    }
    while (query_.next()) {
        QVariantMap entry;
        // Result column 0 is skipped, hence the + 1.
        for (int column = 0; column < 7; ++column)
            entry.insert(QLatin1String(columns[column]), query_.value(column + 1));
        rows << entry;
    }
    // Frees the result held by the shared query before the rows are returned.
    query_.finish();
    return rows;
}

QVariantList HxDBManager::queryDiscussDatas(int limit, int pageIndex)
{
    return d_func()->query(discuss, limit, pageIndex);
}

QVariantList HxDBManager::queryAdministrationDatas(int limit, int pageIndex)
{
    return d_func()->query(administration, limit, pageIndex);
}
