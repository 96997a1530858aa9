/*
 * Holds the connection, the shared query and the table operations that HxDBManager forwards to,
 * each taking the table as a parameter.
 */
#pragma once

#include "hxdbmanager.h"

#include <QSqlDatabase>
#include <QSqlQuery>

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
    QVariantList query(const Table &table, int limit, int pageIndex);

    QSqlDatabase connection;
    // Declared after connection so that it is destroyed first.
    QSqlQuery query_;
};
