#pragma once

#include "hxdbmanager.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadStorage>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// One value of a row handed to HxDBManagerPrivate::insertRow(): what a
// QVariant of the row would bind, without a QVariant per value. Utf8 text
// must stay valid until the insert returns.
struct HxDBValue
{
    enum Kind { Null, Int, Int64, Utf8, Text };
    Kind kind = Null;
    qint64 number = 0;
    const char *utf8 = nullptr;
    int size = 0;
    QString text;

    void setNull() { kind = Null; }
    void setNumber(Kind numberKind, qint64 value)
    {
        kind = numberKind;
        number = value;
    }
    void setUtf8(const char *data, int length)
    {
        kind = Utf8;
        utf8 = data;
        size = length;
    }
    // A null QString binds NULL, as in a QVariant row.
    void setText(const QString &value)
    {
        kind = value.isNull() ? Null : Text;
        text = value;
    }
    QString toString() const
    {
        return kind == Utf8 ? QString::fromUtf8(utf8, size)
            : kind == Text  ? text
            : kind == Null  ? QString()
                            : QString::number(number);
    }
};

// One thread's connection to the store's file with its prepared statements.
class HxDBConnection
{
public:
    HxDBConnection(const QString &name, const QString &path);
    ~HxDBConnection();

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    // The file's own handle under the Qt connection, which every operation
    // uses: binding through it skips the driver's per-value bookkeeping,
    // which costs more than the write itself. Null when the driver hides it.
    sqlite3 *handle() const { return m_handle; }
    // Any statement, prepared once per connection and text.
    sqlite3_stmt *statement(const QString &sql, QString *error);
    // The same, looked up by the text's address: `sql` must outlive the
    // connection (the insert plans' texts do).
    sqlite3_stmt *rawStatement(const QString &sql, QString *error);
    // Finalizes every statement prepared here (they are prepared again on
    // next use). While one is left, SQLite refuses to close the file.
    void releaseStatements();
    int transactionDepth = 0;
    bool transactionFailed = false;

private:
    QString m_name;
    QHash<const QChar *, sqlite3_stmt *> m_rawStatements;
    QHash<QString, sqlite3_stmt *> m_statementsByText;
    sqlite3 *m_handle = nullptr;
};

class HxDBManagerPrivate
{
public:
    explicit HxDBManagerPrivate(HxDBManager *q)
        : q_ptr(q)
    {
    }

    // Opens the file of `username` (nothing for an empty name). Tests call it
    // again to move the store to another user's file.
    void open(const QString &username);
    // The store of the process, moved to `username`'s file (tests, fuzzing).
    static void reopen(const QString &username);
    void createMissingTables();
    // An import's lesson or download row ("lesson_tbl", "download_tbl") in
    // the table's column order: insertLesson()/insertDownload() of the same
    // values as QVariants.
    static void insertRow(const char *table, const HxDBValue *values, int count);
    // At the application's end: the owner's connection closes, and every
    // other thread's lets go of its statements, so that Qt can close it
    // (a pool thread's connection may otherwise outlive Qt's SQL module,
    // whose own close then fails and leaves the file open).
    static void shutdown();

    // The calling thread's connection; null while unopened.
    HxDBConnection *connection();
    bool tableExists(const QString &table);
    bool ensureTable(const QString &table);

    HxDBManager *const q_ptr;
    QRecursiveMutex mutex;
    QString dataLocation;
    QString path;
    quint64 generation = 0;
    QSet<QString> knownTables;
    std::unique_ptr<HxDBConnection> ownerConnection;
    Qt::HANDLE ownerThread = nullptr;
    QThreadStorage<std::shared_ptr<HxDBConnection>> workerConnections;
    QThreadStorage<quint64> workerGenerations;
};
