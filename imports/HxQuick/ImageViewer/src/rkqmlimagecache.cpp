/*
 * Names, reads, writes, preloads and trims the cache files of decoded pictures for the whole
 * process. A source path goes through rkicFilePath() to a file name; readCacheFile() and
 * writeCacheFile() turn that file into a picture and back, while decoding at start and later
 * writes run on the global thread pool. All settings and preload jobs live in one State behind one
 * mutex. That mutex is not recursive, so a function must let go of it before it calls another that
 * takes it.
 */
#include "rkqmlimagecache.h"

#include "mvstandardpaths.h"
#include "rkiccodec.h"
#include "rkqmlimagemanage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

Q_LOGGING_CATEGORY(lcImageCache, "Hx.ImageViewer.Cache")

namespace {

const QString kFolderName = QStringLiteral("rkqmlimagecache");
const QString kPreloadListName = QStringLiteral("autopreloadlist");
const QString kSuffix = QStringLiteral(".rkic");
const QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct State
{
    // Guards every member; never held while waiting for a job or the disk.
    QMutex lock;
    // Both pointers turn null by themselves when their object is destroyed, so a stale engine or
    // manager is never handed out.
    QPointer<QQmlEngine> engine;
    QPointer<RkQmlImageManage> manager;
    QSharedPointer<RkQmlImagePreloadList> list;
    double devicePixelRatio = 1.0;
    QString folder;
    // Stays false until setUp() has looked at the folder; until then writePreloadList() does
    // nothing.
    bool writable = false;
    // A preload job's picture, available once the job has finished.
    QHash<QString, QFuture<QImage>> preloaded;
    int maxFiles = 500;
    qint64 maxBytes = qint64(512) * 1024 * 1024;
};

// Built on first use, which C++ makes thread-safe, so callers do not depend on the order in which
// static objects are set up.
State &state()
{
    static State s;
    return s;
}

bool saveFile(const QString &path, const QByteArray &a, const QByteArray &b = QByteArray())
{
    // Written under a temporary name and renamed when complete, so that no
    // reader ever sees a half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcImageCache) << "RkQmlImageTextureFactory: open file error:" << path;
        return false;
    }
    // Narrowed before the first byte goes in, so the contents are at no time readable by other
    // users.
    file.setPermissions(kPrivateFile);
    // The results of the two writes need no check: QSaveFile remembers a failed write, and
    // commit() then returns false and leaves the old file as it was.
    file.write(a);
    file.write(b);
    if (!file.commit()) {
        qCDebug(lcImageCache) << "write error:" << path << file.errorString();
        return false;
    }
    QFile::setPermissions(path, kPrivateFile);
    return true;
}

} // namespace

// The path is hashed as given, so two spellings of one file get two cache files. The modification
// time is part of the key: saving the source again gives a new name, and the old file stays until
// trim() removes it.
QString rkicFilePath(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QString();
    const QString folder = RkQmlImageCache::cacheFolder();
    if (folder.isEmpty())
        return QString();
    const QByteArray key = path.toUtf8() + QByteArrayLiteral("1.2")
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    const QByteArray md5 = QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(md5) + kSuffix;
}

// The order matters. The folder is worked out before the lock is taken, as cacheFolder() locks
// too, and trim() runs before the preload so that no job is started for a file about to be
// removed.
void RkQmlImageCache::setUp(QQmlEngine *engine)
{
    if (engine)
        engine->addImportPath(QStringLiteral(":/RkQmlImageQml/"));
    const QString folder = cacheFolder();
    {
        State &s = state();
        QMutexLocker locker(&s.lock);
        s.engine = engine;
        s.writable = !folder.isEmpty() && QFileInfo(folder).permission(QFileDevice::WriteUser);
    }
    trim();
    preload(readPreloadList());
}

// The lock covers reading the pointer, not the life of the engine afterwards.
QQmlEngine *RkQmlImageCache::engine()
{
    QMutexLocker locker(&state().lock);
    return state().engine;
}

QString RkQmlImageCache::cacheFolderUnder(const QString &tempPath)
{
    if (tempPath.isEmpty()) {
        // An empty folder would put the files in "/": no cache at all.
        qCDebug(lcImageCache) << "RkQmlImageManage: CacheLocation is empty";
        return QString();
    }
    // cleanPath() folds doubled separators: "/tmp/" gives "/tmp/rkqmlimagecache", not
    // "/tmp//rkqmlimagecache".
    return QDir::cleanPath(tempPath + QLatin1Char('/') + kFolderName);
}

QString RkQmlImageCache::cacheFolder()
{
    State &s = state();
    {
        QMutexLocker locker(&s.lock);
        if (!s.folder.isEmpty())
            return s.folder;
    }
    if (!QCoreApplication::instance()) {
        qCDebug(lcImageCache) << "RkQmlImageManage: qApp is null";
        return QString();
    }
    const QString folder = cacheFolderUnder(MvStandardPaths::tempPath());
    if (folder.isEmpty())
        return QString();
    QMutexLocker locker(&s.lock);
    s.folder = folder;
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            qCDebug(lcImageCache) << "RkQmlImageManage: mkpath error:" << folder;
            return QString();
        }
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

bool RkQmlImageCache::isCacheWritable()
{
    QMutexLocker locker(&state().lock);
    return state().writable;
}

double RkQmlImageCache::devicePixelRatio()
{
    QMutexLocker locker(&state().lock);
    return state().devicePixelRatio;
}

void RkQmlImageCache::setDevicePixelRatio(double ratio)
{
    QMutexLocker locker(&state().lock);
    state().devicePixelRatio = ratio;
}

// The latest manager wins. The list is shared, so a thread still adding to it keeps it alive after
// its manager has gone.
void RkQmlImageCache::setCurrentManager(RkQmlImageManage *manager,
                                        const QSharedPointer<RkQmlImagePreloadList> &list)
{
    QMutexLocker locker(&state().lock);
    state().manager = manager;
    state().list = list;
}

void RkQmlImageCache::clearCurrentManager(RkQmlImageManage *manager)
{
    State &s = state();
    QMutexLocker locker(&s.lock);
    // Called from the manager's destructor, while the pointer still holds;
    // a newer manager stays current.
    if (s.manager == manager) {
        s.manager.clear();
        s.list.reset();
    }
}

void RkQmlImageCache::notePreloadCandidate(const QString &source)
{
    // The list is copied out and the state lock released before the list's own lock is taken. The
    // manager's destructor holds the list lock while writePreloadList() takes the state lock, so
    // nesting them the other way round here could deadlock.
    QSharedPointer<RkQmlImagePreloadList> list;
    {
        QMutexLocker locker(&state().lock);
        list = state().list;
    }
    if (!list)
        return;
    QMutexLocker locker(&list->lock);
    if (list->paths.size() < kMaxPreloadEntries)
        list->paths << source;
}

QStringList RkQmlImageCache::readPreloadList()
{
    const QString folder = cacheFolder();
    if (folder.isEmpty())
        return {};
    QFile file(folder + QLatin1Char('/') + kPreloadListName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcImageCache) << "RkQmlImageManage: open file error:" << file.fileName();
        return {};
    }
    QStringList paths;
    // An empty file yields one empty string, which does no harm: rkicFilePath() returns an empty
    // name for it and preload() passes over it.
    for (const QByteArray &line : file.readAll().split('\n'))
        paths << QString::fromUtf8(line);
    return paths;
}

void RkQmlImageCache::writePreloadList(const QStringList &paths)
{
    if (!isCacheWritable())
        return;
    saveFile(cacheFolder() + QLatin1Char('/') + kPreloadListName, paths.join(QLatin1Char('\n')).toUtf8());
}

void RkQmlImageCache::preload(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString cacheFile = rkicFilePath(path);
        if (cacheFile.isEmpty() || !QFileInfo(cacheFile).isFile())
            continue;
        // Looking up and inserting happen under one lock, so a path listed twice, or two callers
        // at once, start one job per cache file. run() only queues the job, and readCacheFile()
        // does not take this lock.
        QMutexLocker locker(&state().lock);
        if (state().preloaded.contains(cacheFile))
            continue;
        state().preloaded.insert(cacheFile, QtConcurrent::run(QThreadPool::globalInstance(), [cacheFile] {
                                     return readCacheFile(cacheFile);
                                 }));
    }
}

bool RkQmlImageCache::preloaded(const QString &cacheFile, QImage *image)
{
    // The future is a cheap handle to the shared result. It is copied out so that the wait in
    // result() happens without the lock. The entry stays in the table and serves later requests
    // too.
    QFuture<QImage> job;
    {
        QMutexLocker locker(&state().lock);
        const auto it = state().preloaded.constFind(cacheFile);
        if (it == state().preloaded.constEnd())
            return false;
        job = it.value();
    }
    *image = job.result();
    return true;
}

QImage RkQmlImageCache::readCacheFile(const QString &cacheFile, bool *removed)
{
    QFile file(cacheFile);
    // The size of a missing file is 0, so that case ends here as well, without a log line.
    if (file.size() < rkic::kHeaderSize)
        return QImage();
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcImageCache) << "open file error:" << cacheFile;
        return QImage();
    }
    const QByteArray header = file.read(rkic::kHeaderSize);
    const QByteArray body = file.readAll();
    // Closed before a possible remove(), which some platforms refuse for an open file.
    file.close();
    const QImage image = rkicDataToImage(header, body);
    if (image.isNull()) {
        const bool gone = QFile::remove(cacheFile);
        // Written only after a failed decode, so the caller has to give the flag its starting
        // value.
        if (removed)
            *removed = gone;
    }
    return image;
}

void RkQmlImageCache::queueWrite(const QString &cacheFile, const QImage &image)
{
    // The picture is captured by value, which shares its pixels and keeps them alive after the
    // caller has dropped its own. The bounds are applied only when a new file was really added.
    QtConcurrent::run(QThreadPool::globalInstance(), [cacheFile, image] {
        if (writeCacheFile(cacheFile, image))
            trim();
    });
}

bool RkQmlImageCache::writeCacheFile(const QString &cacheFile, const QImage &image)
{
    const QPair<QByteArray, QByteArray> data = imageToRkicData(image);
    return saveFile(cacheFile, data.first, data.second);
}

// The preload list has no ".rkic" suffix, so the filter leaves it alone.
void RkQmlImageCache::trim()
{
    const QString folder = cacheFolder();
    if (folder.isEmpty())
        return;
    const int files = maxFiles();
    const qint64 bytes = maxBytes();
    // Newest first: everything after the bounds are reached goes.
    const QFileInfoList entries
        = QDir(folder).entryInfoList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Time);
    qint64 total = 0;
    for (int i = 0; i < entries.size(); ++i) {
        // Removed files still count, so once the byte bound is passed everything older goes. With
        // a bound of 100 and sizes 60, 50 and 10 the totals are 60, 110 and 120: the last two are
        // removed, though 10 would have fitted.
        total += entries.at(i).size();
        if (i >= files || total > bytes) {
            if (QFile::remove(entries.at(i).filePath()))
                qCDebug(lcImageCache) << "removed old cache file" << entries.at(i).fileName();
        }
    }
}

int RkQmlImageCache::maxFiles()
{
    QMutexLocker locker(&state().lock);
    return state().maxFiles;
}

qint64 RkQmlImageCache::maxBytes()
{
    QMutexLocker locker(&state().lock);
    return state().maxBytes;
}

// Nothing is removed here; the new bounds apply from the next trim().
void RkQmlImageCache::setLimits(int files, qint64 bytes)
{
    QMutexLocker locker(&state().lock);
    state().maxFiles = files;
    state().maxBytes = bytes;
}
