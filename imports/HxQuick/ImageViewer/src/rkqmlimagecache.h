#pragma once

#include <QImage>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class QQmlEngine;
class RkQmlImageManage;

// The list of sources served while a manager lives, written as the preload
// list when it goes. Changed and read only under its lock.
struct RkQmlImagePreloadList
{
    QMutex lock;
    QStringList paths;
};

// The cache file of an existing source file: "<cache folder>/<md5>.rkic",
// the MD5 taken over the path in UTF-8, "1.2" and the modification time in
// ms, so a changed source gets a new file. Empty when the source is no
// file or the cache is off. The name is hexadecimal digits only, so no
// source path can lead outside the cache folder.
QString rkicFilePath(const QString &path);

// The process-wide side of the image cache: the engine, the current
// manager's list, the device pixel ratio, the cache folder and the pictures
// decoded at start. Every function may be called from any thread.
//
// The folder lives in the per-user temporary folder (mode 0700 itself,
// files 0600) and is kept to at most maxFiles() cache files and maxBytes()
// bytes, the oldest removed first.
class RkQmlImageCache
{
public:
    // Plugin start: the import path of the "RkQmlImage" module, the folder,
    // then the preload of the listed pictures.
    static void setUp(QQmlEngine *engine);
    static QQmlEngine *engine();

    // "<temp>/rkqmlimagecache", worked out once; empty (cache off) without an
    // application object, without a temporary folder or when it cannot be
    // made.
    static QString cacheFolder();
    // The folder for a temporary folder; empty for an empty one.
    static QString cacheFolderUnder(const QString &tempPath);
    static bool isCacheWritable();

    static double devicePixelRatio();
    static void setDevicePixelRatio(double ratio);

    static void setCurrentManager(RkQmlImageManage *manager,
                                  const QSharedPointer<RkQmlImagePreloadList> &list);
    static void clearCurrentManager(RkQmlImageManage *manager);
    // Adds the source to the current manager's list while it has fewer than
    // 20 entries; nothing without a manager.
    static void notePreloadCandidate(const QString &source);

    static QStringList readPreloadList();
    static void writePreloadList(const QStringList &paths);
    static void preload(const QStringList &paths);
    // True when the preload had the cache file; waits for its job and gives
    // its picture (null when the file was refused).
    static bool preloaded(const QString &cacheFile, QImage *image);

    // Reads a cache file; a file that does not decode is removed.
    static QImage readCacheFile(const QString &cacheFile, bool *removed = nullptr);
    // Queues the encoding and writing of the picture on the global pool.
    static void queueWrite(const QString &cacheFile, const QImage &image);
    static bool writeCacheFile(const QString &cacheFile, const QImage &image);
    // Removes the oldest cache files beyond the bounds.
    static void trim();

    static int maxFiles();
    static qint64 maxBytes();
    static void setLimits(int files, qint64 bytes);

    static constexpr int kMaxPreloadEntries = 20;
    static constexpr int kMinCachedLoadMs = 3;
    static constexpr qint64 kMinCachedBytes = 3600;
};
