/*
 * Sends the files of the crashes folder to object storage one at a time. scanCrashes() lists them
 * once and hands over to uploadNext(), which sends the head of pendingFiles; onUploaded() takes
 * that head off, moves it away on status 200 and calls uploadNext() again until the list is empty.
 * The scanning flag is held from the first upload to that point, so a second scan can't replace
 * the list while a reply is due.
 */
#include "hxdumpfilemanager.h"
#include "hxdumpfilemanager_p.h"

#include <hxossreply.h>
#include <hxossservice.h>
#include <hxsharedbus.h>
#include <hxwebservice.h>
#include <mvstandardpaths.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDumpFileManager, "Hx.DumpFileManager")

HxDumpFileManagerPrivate::HxDumpFileManagerPrivate(HxDumpFileManager *q)
    : q_ptr(q)
    , crashesFolder(MvStandardPaths::dataPath(QStringLiteral("crashes")))
    , oldDumpFolder(crashesFolder + QStringLiteral("/oldDumpFile/"))
{
}

void HxDumpFileManagerPrivate::scanCrashes()
{
    if (scanning)
        return;
    if (!QFileInfo(crashesFolder).isDir()) {
        qCDebug(lcDumpFileManager) << "-----crashes path not exist------";
        return;
    }
    pendingFiles = QDir(crashesFolder).entryInfoList(QDir::Files, QDir::NoSort);
    if (pendingFiles.isEmpty()) {
        qCDebug(lcDumpFileManager) << "-----dump file not exist------";
        return;
    }
    // Fixed for the whole scan, so a room id that changes midway doesn't split it: room 12 and
    // user 7 give dumpFile/12/7/ for every file.
    objectPrefix = QStringLiteral("dumpFile/") + roomId + QLatin1Char('/')
        + HxWebService::instance()->userid() + QLatin1Char('/');
    if (!QDir().mkpath(oldDumpFolder))
        qCDebug(lcDumpFileManager) << "-----mkpath old dir failed!------";
    scanning = true;
    uploadNext();
}

void HxDumpFileManagerPrivate::uploadNext()
{
    Q_Q(HxDumpFileManager);
    qCDebug(lcDumpFileManager) << "-----dump file count:    " << pendingFiles.size();
    if (pendingFiles.isEmpty()) {
        scanning = false;
        return;
    }
    const QFileInfo file = pendingFiles.first();
    HxOssReply *reply
        = HxOssService::instance()->uploadFile(file.absoluteFilePath(), objectPrefix + file.fileName());
    QObject::connect(reply, &HxOssReply::uploadFinished, q, [this](int code) { onUploaded(code); });
}

void HxDumpFileManagerPrivate::onUploaded(int statusCode)
{
    qCDebug(lcDumpFileManager) << "-----upload dump file status code:    " << statusCode;
    // Taken off whatever the status, so a failed file can't hold up those behind it.
    const QFileInfo file = pendingFiles.takeFirst();
    if (statusCode == 200) {
        const QString target = oldDumpFolder + file.fileName();
        if (!QFile::rename(file.absoluteFilePath(), target))
            qCDebug(lcDumpFileManager) << "-----rename failed:    " << file.absoluteFilePath() << target;
    }
    uploadNext();
}

HxDumpFileManager::HxDumpFileManager(QObject *parent)
    : HxDumpFileManager(*new HxDumpFileManagerPrivate(this), parent)
{
}

HxDumpFileManager::HxDumpFileManager(HxDumpFileManagerPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    // The digits are the codes that Qt's SIGNAL (2) and SLOT (1) macros put before a signature.
    // The names are plain strings, so the compiler would not notice a renamed initialize().
    HxSharedBus::attach("2userInfoUpdated()", this, "1initialize()");
}

HxDumpFileManager::~HxDumpFileManager() = default;

QString HxDumpFileManager::roomId() const
{
    return d_func()->roomId;
}

void HxDumpFileManager::initialize()
{
    Q_D(HxDumpFileManager);
    if (!d->roomId.isEmpty()) {
        d->scanCrashes();
        return;
    }
    // Once watching, it stays so, as a connection to the room id would.
    d->watchingRoomId = true;
}

void HxDumpFileManager::setRoomId(const QString &roomId)
{
    Q_D(HxDumpFileManager);
    d->roomId = roomId;
    if (d->watchingRoomId && !roomId.isEmpty())
        d->scanCrashes();
}
