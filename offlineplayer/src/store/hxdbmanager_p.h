#pragma once

#include "hxdbengine_p.h"
#include "hxdbmanager.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadStorage>

#include <memory>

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
