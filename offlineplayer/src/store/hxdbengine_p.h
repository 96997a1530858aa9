#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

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
    // The same for every connection of the process.
    static void releaseAllStatements();
    int transactionDepth = 0;
    bool transactionFailed = false;

private:
    QString m_name;
    QHash<const QChar *, sqlite3_stmt *> m_rawStatements;
    QHash<QString, sqlite3_stmt *> m_statementsByText;
    sqlite3 *m_handle = nullptr;
};

// The SQLite side of the store: binding values to statements, reading
// column values back, and the insert statements of the tables.
class HxDBEngine
{
public:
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

    // The plan of a table by the literal its callers name it with: one
    // lookup per row instead of comparing table names.
    static const InsertPlan &insertPlan(const char *tableName);
    static QVariant columnValue(sqlite3_stmt *statement, int column);
    // Prepares (once per connection) and binds a statement; null with
    // `error` set when it does not prepare.
    static sqlite3_stmt *bound(HxDBConnection *c, const QString &sql, const QVariantList &binds,
                               QByteArray *texts, QString *error);
    static void release(sqlite3_stmt *statement);
    // Binds one value at `index` (1-based); its text stays alive in `row` or
    // `text` until the statement ran.
    static void bindValue(sqlite3_stmt *statement, int index, const QVariant &value, QByteArray &text,
                          RowText *row = nullptr);
    static void bindValue(sqlite3_stmt *statement, int index, const HxDBValue &value, RowText *row);
};
