/*
 * Sends the local logs and the SchedulerData folders to object storage, then quits the process.
 * Constructing the manager runs start(), which takes a named mutex so that one run works at a time
 * and then sets off two chains. Each chain has one upload on its way at a time and goes on from
 * the reply. The log chain moves sent files to an archive folder; the scheduler chain takes a
 * folder's files, then a JSON list of its dumps, then the next folder. endLogChain() and
 * endSchedulerChain() each set a flag, and whichever comes second quits.
 */
#include "hxuploadlogmanager.h"
#include "hxuploadlogmanager_p.h"

#include "hxservicedefaults.h"

#include <hxnamedmutex.h>
#include <hxossreply.h>
#include <hxossservice.h>
#include <hxsysinfo.h>
#include <hxwebservice.h>
#include <mvlogwriter.h>
#include <mvstandardpaths.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUploadLogManager, "Hx.UploadLogManager", QtInfoMsg)

namespace {

constexpr int ProbeRetryMs = 200;
constexpr int SecondRunQuitMs = 100;
const char MutexName[] = "hxlive-cleanup";
const char BucketName[] = "brisek-live";

// Not recursive, so the archive folder inside logs is not searched again.
QList<QFileInfo> filesOf(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
}

// Taken from the modification time, not the clock, so an unchanged file sent again gets the same
// object name.
QString stampOf(const QFileInfo &file)
{
    return file.lastModified().toString(QStringLiteral("yyMMdd.hhmmss.zzz"));
}

QString applicationFolder()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QString() : name + QLatin1Char('/');
}

// dirName up to its first ".".
QString prefixOf(const QString &dirName)
{
    const int dot = dirName.indexOf(QLatin1Char('.'));
    return dot < 0 ? dirName : dirName.left(dot);
}

} // namespace

HxUploadLogManagerPrivate::HxUploadLogManagerPrivate(HxUploadLogManager *q)
    : q_ptr(q)
    , logsFolder(MvStandardPaths::dataPath(QStringLiteral("logs")))
    , oldLogFolder(MvStandardPaths::dataPath(QStringLiteral("logs/oldLogFile")) + QLatin1Char('/'))
{
}

HxUploadLogManagerPrivate::~HxUploadLogManagerPrivate() = default;

// The fixed seed 0, in place of the random one a QHash uses, keeps a machine's id the same from
// run to run. Eight hex digits, filled with zeros: a hash of 0xabc gives 00000abc.
QString HxUploadLogManagerPrivate::deviceIdOf(const QString &macAddress)
{
    return QStringLiteral("%1").arg(qHash(macAddress, 0), 8, 16, QLatin1Char('0'));
}

// For application App, device 0000abcd and a file x.dmp in the folder live.77 the name is
// App/live/dmpfiles/ and then filePart, which is live.77.0000abcd, the stamp and dmp, joined by
// dots. The file's own name x isn't used. A suffix that ends in log, in upper or lower case, makes
// it a log; anything else counts as a dump. Both out parameters are written unchecked, so neither
// may be null.
QString HxUploadLogManagerPrivate::schedulerObjectName(const QFileInfo &file, const QString &deviceId,
                                                       QString *filePart, bool *isLog)
{
    const QString dirName = file.dir().dirName();
    const QString suffix = file.suffix();
    *isLog = suffix.endsWith(QLatin1String("log"), Qt::CaseInsensitive);
    *filePart = dirName + QLatin1Char('.') + deviceId + QLatin1Char('.') + stampOf(file) + QLatin1Char('.')
        + suffix;
    const QString kind = *isLog ? QStringLiteral("/logfiles/") : QStringLiteral("/dmpfiles/");
    return applicationFolder() + prefixOf(dirName) + kind + *filePart;
}

QString HxUploadLogManagerPrivate::dumpListObjectName(const QFileInfo &file, const QString &deviceId)
{
    const QString dirName = file.dir().dirName();
    return applicationFolder() + prefixOf(dirName) + QStringLiteral("/dmplists/") + dirName + QLatin1Char('.')
        + deviceId + QLatin1Char('.') + stampOf(file) + QStringLiteral(".json");
}

void HxUploadLogManagerPrivate::start()
{
    Q_Q(HxUploadLogManager);
    mutex = std::make_unique<HxNamedMutex>(QLatin1String(MutexName));
    if (!mutex->tryLock()) {
        mutex.reset();
        qCInfo(lcUploadLogManager) << "clean up is alreay run, so exit";
        // quit() has no effect until the event loop runs, and this is reached from the
        // constructor, hence the timer.
        QTimer::singleShot(SecondRunQuitMs, q, [] { QCoreApplication::quit(); });
        return;
    }
    const QString mac = HxWebService::macAddress();
    deviceId = deviceIdOf(mac);
    qCInfo(lcUploadLogManager) << "__________________ deviceid#   " << mac;
    retryTimer = new QTimer(q);
    retryTimer->setSingleShot(true);
    retryTimer->setInterval(ProbeRetryMs);
    // A retry goes on with the file that was held, not from the first
    // folder, which would send what is already up once more.
    QObject::connect(retryTimer, &QTimer::timeout, q, [this] { uploadSchedulerDataFile(); });
    // The device id and the retry timer must be in place by now, as the scheduler chain uses both.
    // If the log chain ends at once it doesn't quit, since schedulerChainDone is still false.
    q->uploadLocalLogFile();
    q->uploadSchedulerData();
}

void HxUploadLogManagerPrivate::applyDefaultStorage()
{
    HxOssService *oss = HxOssService::instance();
    if (oss->endPoint().isEmpty())
        oss->setEndPoint(HxServiceDefaults::ossEndPoint());
    if (oss->accessId().isEmpty())
        oss->setAccessId(HxServiceDefaults::ossAccessId());
    if (oss->bucketName().isEmpty())
        oss->setBucketName(QLatin1String(BucketName));
    if (oss->accessSecret().isEmpty())
        oss->setAccessSecret(HxServiceDefaults::ossAccessSecret());
}

// The bucket isn't asked for, since applyDefaultStorage() gives it a constant that is not empty;
// so that must be called first.
bool HxUploadLogManagerPrivate::storageConfigured() const
{
    const HxOssService *oss = HxOssService::instance();
    if (!oss->endPoint().isEmpty() && !oss->accessId().isEmpty() && !oss->accessSecret().isEmpty())
        return true;
    qCInfo(lcUploadLogManager) << "object storage is not configured: nothing is uploaded";
    return false;
}

// Log chain.

void HxUploadLogManagerPrivate::uploadNextLogFile()
{
    Q_Q(HxUploadLogManager);
    qCInfo(lcUploadLogManager) << "-----log file count:    " << pendingLogs.size();
    if (pendingLogs.isEmpty()) {
        endLogChain();
        return;
    }
    const QFileInfo file = pendingLogs.first();
    HxOssReply *reply
        = HxOssService::instance()->uploadFile(file.absoluteFilePath(), logPrefix + file.fileName());
    QObject::connect(reply, &HxOssReply::uploadFinished, q, [this](int code) { onLogFileUploaded(code); });
}

void HxUploadLogManagerPrivate::onLogFileUploaded(int statusCode)
{
    qCInfo(lcUploadLogManager) << "-----upload log file status code:    " << statusCode;
    // The head is passed by reference, so it must be moved before removeFirst() destroys it. After
    // a failure the file leaves the list but stays in the logs folder for a later run.
    if (statusCode == 200)
        movelogFile(pendingLogs.first());
    pendingLogs.removeFirst();
    uploadNextLogFile();
}

void HxUploadLogManagerPrivate::movelogFile(const QFileInfo &file)
{
    const QString target = oldLogFolder + file.fileName();
    const bool moved = QFile::rename(file.absoluteFilePath(), target);
    qCInfo(lcUploadLogManager) << "-----rename log file:    " << moved;
    if (!moved)
        qCInfo(lcUploadLogManager) << "-----rename failed:    " << file.absoluteFilePath() << target;
}

void HxUploadLogManagerPrivate::endLogChain()
{
    logChainDone = true;
    if (schedulerChainDone)
        QCoreApplication::quit();
}

// Scheduler-data chain.

void HxUploadLogManagerPrivate::getSchedulerDataDirList()
{
    const QString root = MvStandardPaths::dataPath(QStringLiteral("SchedulerData"));
    schedulerDirs.clear();
    if (!QFileInfo(root).isDir())
        return;
    // Without NoDotAndDotDot the root and its parent would be taken for folders to send and
    // delete.
    for (const QFileInfo &dir : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        schedulerDirs << dir.absoluteFilePath();
    qCInfo(lcUploadLogManager) << "__________________ 333 getSchedulerDataDirList   " << schedulerDirs.size()
                               << schedulerDirs;
}

void HxUploadLogManagerPrivate::getSchedulerDataFileList()
{
    const QString folder = schedulerDirs.first();
    qCInfo(lcUploadLogManager) << "__________________ 444 getSchedulerDataFileList   " << folder;
    currentFiles = QFileInfo(folder).isDir() ? filesOf(folder) : QList<QFileInfo>();
    QStringList names;
    for (const QFileInfo &file : qAsConst(currentFiles))
        names << file.fileName();
    qCInfo(lcUploadLogManager) << "__________________ 555 getSchedulerDataFileList   " << names;
    if (!currentFiles.isEmpty()) {
        uploadSchedulerDataFile();
        return;
    }
    // Empty, or gone since the folders were listed. An empty last folder
    // goes as well, or every later run would stop at it again.
    if (QFileInfo(folder).isDir())
        qCInfo(lcUploadLogManager) << "__________________======   " << QDir(folder).removeRecursively();
    schedulerDirs.removeFirst();
    nextSchedulerDir();
}

void HxUploadLogManagerPrivate::nextSchedulerDir()
{
    if (schedulerDirs.isEmpty()) {
        endSchedulerChain();
        return;
    }
    applyDefaultStorage();
    getSchedulerDataFileList();
}

// Handles the head of currentFiles, which must not be empty. A file that has gone is dropped, one
// that can't be opened exclusively is tried again later, and otherwise it is sent and the reply
// goes to onSchedulerFileUploaded().
void HxUploadLogManagerPrivate::uploadSchedulerDataFile()
{
    Q_Q(HxUploadLogManager);
    // Built anew from the path, since QFileInfo caches: the listed entry could go on reporting a
    // file that has gone.
    const QFileInfo file(currentFiles.first().absoluteFilePath());
    qCInfo(lcUploadLogManager) << "__________________ 666 uploadSchedulerDataFile   "
                               << file.absoluteFilePath() << file.exists();
    if (!file.exists()) {
        currentFiles.removeFirst();
        if (currentFiles.isEmpty())
            uploadDmpList(); // the folder's last file has gone: the folder is done
        else
            uploadSchedulerDataFile();
        return;
    }
    if (!HxSysInfo::canOpenExclusively(file.absoluteFilePath())) {
        // The count isn't set back between files, so retryLimit bounds the waits of the whole run.
        // Giving up ends the chain and leaves the folder on disk for a later run, which sends all
        // its files again.
        if (probeRetryCount < retryLimit) {
            ++probeRetryCount;
            retryTimer->start();
            qCInfo(lcUploadLogManager) << "____timer count is:   " << probeRetryCount;
        } else {
            qCInfo(lcUploadLogManager) << "____check permission failed, timer count is zero!!!";
            endSchedulerChain();
        }
        return;
    }
    QString filePart;
    bool isLog = false;
    const QString objectName = schedulerObjectName(file, deviceId, &filePart, &isLog);
    // A dump sent again after a failure is already in the list and isn't added twice. The other
    // branch, taken by logs and by such repeats, names the list; the last file to get there
    // decides.
    if (!isLog && !dmpList.contains(filePart))
        dmpList.append(filePart);
    else
        dmpListName = dumpListObjectName(file, deviceId);
    qCInfo(lcUploadLogManager) << "__________________ 777 uploadSchedulerDataFile  ossPath is " << objectName;
    HxOssReply *reply = HxOssService::instance()->uploadFile(file.absoluteFilePath(), objectName);
    QObject::connect(reply, &HxOssReply::uploadFinished, q,
                     [this](int code) { onSchedulerFileUploaded(code); });
}

void HxUploadLogManagerPrivate::onSchedulerFileUploaded(int statusCode)
{
    qCInfo(lcUploadLogManager) << "----888-upload scheduler data file status code:    " << statusCode;
    if (statusCode == 200) {
        // The last file stays in currentFiles, because uploadDmpList() may need it to name the
        // list.
        if (currentFiles.size() == 1) {
            uploadDmpList();
        } else {
            currentFiles.removeFirst();
            uploadSchedulerDataFile();
        }
        return;
    }
    // Counted over the whole run, like the probes. With a limit of 3, say, three failures are each
    // followed by a new attempt and the fourth ends the chain.
    if (uploadFailureCount >= retryLimit) {
        endSchedulerChain();
        return;
    }
    ++uploadFailureCount;
    uploadSchedulerDataFile();
}

void HxUploadLogManagerPrivate::uploadDmpList()
{
    Q_Q(HxUploadLogManager);
    // A folder of dumps only has no file that names its list: the last
    // dump does.
    if (dmpListName.isEmpty() && !dmpList.isEmpty() && !currentFiles.isEmpty())
        dmpListName = dumpListObjectName(currentFiles.first(), deviceId);
    if (dmpListName.isEmpty()) {
        qCInfo(lcUploadLogManager) << "dmplist file not exist";
        finishFolder();
        return;
    }
    const QString path = MvStandardPaths::tempPath(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCInfo(lcUploadLogManager) << "Open failed.";
        finishFolder();
        return;
    }
    // A folder of logs only has a list name too, and its list is an empty array.
    file.write(QJsonDocument(dmpList).toJson(QJsonDocument::Indented));
    file.close();
    HxOssReply *reply = HxOssService::instance()->uploadFile(path, dmpListName);
    QObject::connect(reply, &HxOssReply::uploadFinished, q, [this](int code) { onDmpListUploaded(code); });
}

void HxUploadLogManagerPrivate::onDmpListUploaded(int statusCode)
{
    qCInfo(lcUploadLogManager) << "----888-upload scheduler data file status code:    " << statusCode;
    // The status isn't looked at: the files themselves have been dealt with, so a lost list
    // doesn't hold up the folder.
    finishFolder();
}

void HxUploadLogManagerPrivate::finishFolder()
{
    const QString folder = schedulerDirs.first();
    qCInfo(lcUploadLogManager) << "__________ upload dmplist result" << QDir(folder).removeRecursively();
    // Dumps and list name belong to one folder; left standing they would go into the next folder's
    // list.
    dmpList = QJsonArray();
    dmpListName.clear();
    currentFiles.clear();
    schedulerDirs.removeFirst();
    if (schedulerDirs.isEmpty())
        endSchedulerChain();
    else
        getSchedulerDataFileList();
}

// Reached when the folders are done and also on giving up, when those left in schedulerDirs stay
// on disk for the next run.
void HxUploadLogManagerPrivate::endSchedulerChain()
{
    schedulerChainDone = true;
    if (retryTimer)
        retryTimer->stop();
    // The logs still on their way go up first.
    if (logChainDone)
        QCoreApplication::quit();
}

HxUploadLogManager::HxUploadLogManager(QObject *parent)
    : HxUploadLogManager(*new HxUploadLogManagerPrivate(this), parent)
{
}

HxUploadLogManager::HxUploadLogManager(HxUploadLogManagerPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    d_func()->start();
}

HxUploadLogManager::~HxUploadLogManager() = default;

// Each way out starts the uploads or calls endLogChain(); a return without either would leave
// logChainDone false and the process would never quit.
void HxUploadLogManager::uploadLocalLogFile()
{
    Q_D(HxUploadLogManager);
    if (!QFileInfo(d->logsFolder).isDir()) {
        qCInfo(lcUploadLogManager) << "-----log path not exist------";
        d->endLogChain();
        return;
    }
    d->pendingLogs.clear();
    // This process's own log is still being written: it goes with the next run.
    const QString ownLog = QFileInfo(MvLogWriter::fileName()).absoluteFilePath();
    for (const QFileInfo &file : filesOf(d->logsFolder)) {
        if (MvLogWriter::fileName().isEmpty() || file.absoluteFilePath() != ownLog)
            d->pendingLogs << file;
    }
    if (d->pendingLogs.isEmpty()) {
        qCInfo(lcUploadLogManager) << "-----log file not exist------";
        d->endLogChain();
        return;
    }
    if (!QDir().mkpath(d->oldLogFolder))
        qCInfo(lcUploadLogManager) << "-----mkpath old dir failed!------";
    d->applyDefaultStorage();
    if (!d->storageConfigured()) {
        d->pendingLogs.clear();
        d->endLogChain();
        return;
    }
    d->uploadNextLogFile();
}

// As with the logs, a return without endSchedulerChain() would keep the process running. An absent
// SchedulerData folder gives an empty list and so ends the chain too.
void HxUploadLogManager::uploadSchedulerData()
{
    Q_D(HxUploadLogManager);
    qCInfo(lcUploadLogManager) << "__________________ 111 uploadSchedulerData   ";
    d->getSchedulerDataDirList();
    if (d->schedulerDirs.isEmpty()) {
        d->endSchedulerChain();
        return;
    }
    d->applyDefaultStorage();
    if (!d->storageConfigured()) {
        d->endSchedulerChain();
        return;
    }
    d->getSchedulerDataFileList();
}
