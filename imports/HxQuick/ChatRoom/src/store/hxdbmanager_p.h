#pragma once

#include "hxdbmanager.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

struct sqlite3_stmt;

class HxDBManagerPrivate
{
public:
    struct Table
    {
        const char *name;
        const char *label; // "Discuss", "Administration" in the log lines
    };

    bool drop(const Table &table);
    bool create(const Table &table);
    int count(const Table &table, const char *errorText);
    bool insert(const Table &table, const QVariantList &list);
    QVariantList query(const Table &table, int limit, qint64 offset);

    // The statement of that text on the connection's SQLite handle,
    // prepared once per open file; null, with rawError set, when it cannot be.
    sqlite3_stmt *rawStatement(const QString &sql);
    // Runs a statement without results (BEGIN, COMMIT ...) and resets it.
    bool step(sqlite3_stmt *stmt);
    void forgetStatements();

    QSqlDatabase connection;
    QHash<QString, sqlite3_stmt *> rawStatements;
    QString rawError; // of the last raw statement that failed
    // Rows per table as last counted and kept up by our own writes: the
    // discussion view asks each time it reaches its end.
    QHash<const char *, int> rowCounts;
};
