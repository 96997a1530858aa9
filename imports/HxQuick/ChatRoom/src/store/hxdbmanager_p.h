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

    // The statement of that text, prepared once per open file (an empty
    // query, logged by the caller, when it cannot be prepared).
    QSqlQuery *statement(const QString &sql);
    void forgetStatements();
    sqlite3_stmt *pageStatement(const Table &table);

    QSqlDatabase connection;
    QSqlError lastError; // of the last statement run
    QHash<QString, QSqlQuery> statements;
    QHash<QString, sqlite3_stmt *> pageStatements;
    QString pageError;
    // Rows per table as last counted and kept up by our own writes: the
    // discussion view asks each time it reaches its end.
    QHash<const char *, int> rowCounts;
};
