/*
 * Takes one cloud file from its source to page images through a chain of asynchronous steps, where
 * the handler of one reply starts the next step. An own file is probed in storage, uploaded,
 * converted, unpacked, renamed, stored as packed.json plus image batches and then registered with
 * the web service. A server file starts from packed.json in storage and turns to conversion when
 * that download fails. The flag existing tells the two apart and decides error states, storage
 * folder and last step. Steps pass results on in members such as zipPath, cacheRecordPath and
 * imageList, and a failed step leaves an errorStatus from which retry() resumes.
 */
#include "hxcloudfileinfo_p.h"
#include "hxcoursewarejob_p.h"

#include <hxdownloadmanager.h>
#include <hxdownloadtask.h>
#include <hxossreply.h>
#include <hxossservice.h>
#include <hxwebreply.h>
#include <hxwebservice.h>
#include <mvstandardpaths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {

// The record has this same name in the local cache folder and under dataFolder() in storage.
const QString PackedJson = QStringLiteral("packed.json");

// Judges storage, web service and archive replies alike; other success codes such as 204 count as
// failures here.
bool isOk(int code)
{
    return code == 200;
}

} // namespace

// The number of image transfers started together; the next batch waits until the whole current one
// has succeeded. It must stay above zero, because a batch of none would get no reply to carry the
// chain on.
int HxCoursewareJob::batchSize = 10;

// The reply handlers capture this but name owner as their context object, so Qt drops the
// connections when the owner is destroyed. The network manager is a child of the owner for the
// same lifetime.
HxCoursewareJob::HxCoursewareJob(HxCloudFileInfo *owner, HxCloudFileInfoPrivate *d)
    : owner(owner)
    , d(d)
    , network(new QNetworkAccessManager(owner))
{
}

QString HxCoursewareJob::conversionHost()
{
    // Read on each call. The default applies only while the variable is unset; one that is set but
    // empty gives an empty host.
    return qEnvironmentVariable("HX_CONVERT_HOST", QStringLiteral("convert.mivon.example"));
}

QString HxCoursewareJob::dataFolder() const
{
    // A server file keeps its data beside its source: an ossPath of "a/b/c.pptx" gives "a/b/",
    // with the trailing slash that callers rely on when they append names.
    if (existing)
        return d->ossPath.left(d->ossPath.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("documents/%1/%2/%3/").arg(d->roomId(), d->hash, d->fileNameHash);
}

void HxCoursewareJob::setError(HxCloudFileInfo::ErrorStatus error)
{
    // ReloadFile means that retry() started this run. If an own file fails again it ends as
    // FileNotFound, which retry() does not accept, so a failed retry is final. A server file
    // becomes DownloadFailed and can be retried again.
    if (!existing && d->status == HxCloudFileInfo::ReloadFile) {
        owner->setStatus(HxCloudFileInfo::FileNotFound);
        owner->setLocalStatus(HxCloudFileInfo::LocalFileNotFound);
    } else {
        owner->setStatus(existing ? HxCloudFileInfo::DownloadFailed : HxCloudFileInfo::UploadFailed);
    }
    owner->setErrorStatus(error);
}

// Leaves a BrowerShow file's localStatus alone, since onDocInfo() makes such a file showable
// before there are page images.
void HxCoursewareJob::setShowFailed()
{
    if (d->showType == HxCloudFileInfo::ImageShow)
        owner->setLocalStatus(existing ? HxCloudFileInfo::LocalDownloadFailed
                                       : HxCloudFileInfo::LocalUploadFailed);
}

// Only ever switches to ImageShow. Names ending in ppt or pptx in either case, and empty names,
// keep the showType they had.
void HxCoursewareJob::chooseShowType()
{
    const QString lower = d->fileName.toLower();
    if (!d->fileName.isEmpty() && !lower.endsWith(QLatin1String("ppt"))
        && !lower.endsWith(QLatin1String("pptx")))
        d->showType = HxCloudFileInfo::ImageShow;
}

// Upload and registration ----------------------------------------------------

void HxCoursewareJob::probeOssCache()
{
    // Only the status counts; storage transfers need a file to land in.
    const QString scratch = MvStandardPaths::tempPath(QStringLiteral("probe-")
                                                      + QUuid::createUuid().toString(QUuid::WithoutBraces));
    HxOssReply *reply = HxOssService::instance()->downloadFile(dataFolder() + PackedJson, scratch);
    QObject::connect(reply, &HxOssReply::downloadFinished, owner, [this, scratch](int code) {
        QFile::remove(scratch);
        qCDebug(lcCloudFileInfo) << "--------ossHasJsonCache------status code:    " << code;
        // Asked whatever the code was, because hasLocalCache() also sets cacheRecordPath and
        // localPath, which the JSON download below needs.
        const bool local = hasLocalCache();
        if (isOk(code) && local) {
            owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
            // Pages exist on both sides, so only the registration is left to do.
            uploadInfoToHxService();
        } else if (isOk(code)) {
            downloadJsonFileFromOSS();
        } else {
            if (local)
                owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
            // Local pages can be shown at once, but storage still lacks the record, so the full
            // upload and conversion run.
            uploadSourceFileToOSS();
        }
    });
}

void HxCoursewareJob::uploadSourceFileToOSS()
{
    qCDebug(lcCloudFileInfo) << "--------uploadSourceFileToOSS:    " << d->filePath << d->ossPath;
    // Without a source or a target there is nothing to repeat: FileNotFound is a state that
    // retry() ignores.
    if (d->filePath.isEmpty() || d->ossPath.isEmpty()) {
        owner->setStatus(HxCloudFileInfo::FileNotFound);
        owner->setLocalStatus(HxCloudFileInfo::LocalFileNotFound);
        return;
    }
    HxOssReply *reply = HxOssService::instance()->uploadFile(d->filePath, d->ossPath);
    const QString link = reply->objectUrl();
    QObject::connect(reply, &HxOssReply::uploadFinished, owner, [this, link](int code) {
        qCDebug(lcCloudFileInfo) << "--------uploadSourceFileToOSS:  statusCode  " << code;
        // The link joins the record that uploadInfoToHxService() posts at the end of the chain.
        uploadRecord.insert(QStringLiteral("link"), link);
        if (isOk(code))
            requestDocInfo();
        else if (!existing)
            setError(HxCloudFileInfo::UploadFileFailed);
        else
            owner->setStatus(HxCloudFileInfo::DownloadFailed);
    });
}

// Last step for an own file. Both a null reply and a bad code leave UploadHashFailed, so a retry
// repeats the post alone and not the transfers before it.
void HxCoursewareJob::uploadInfoToHxService()
{
    qCDebug(lcCloudFileInfo) << "uploadInfoToHxService fileInfo is:   "
                             << QJsonDocument(uploadRecord).toJson(QJsonDocument::Compact);
    HxWebReply *reply = HxWebService::instance()->httpPost(QStringLiteral("api/v1/room_files"), uploadRecord);
    if (!reply) {
        setError(HxCloudFileInfo::UploadHashFailed);
        return;
    }
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int code, const QJsonValue &data) {
        qCDebug(lcCloudFileInfo) << "room_files create file return " << code
                                 << QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact);
        if (!isOk(code)) {
            setError(HxCloudFileInfo::UploadHashFailed);
            return;
        }
        const QJsonArray rows = data.toArray();
        // The id is taken only from an answer of exactly one row; otherwise fileId keeps its value
        // and the file still completes. Going through QVariant accepts both 42 and "42".
        if (rows.size() == 1)
            d->fileId
                = QString::number(rows.at(0).toObject().value(QStringLiteral("id")).toVariant().toLongLong());
        owner->setStatus(HxCloudFileInfo::Completed);
    });
}

// Conversion -------------------------------------------------------------------

QUrl HxCoursewareJob::docInfoUrl() const
{
    return docZipUrl(-1);
}

// The info request (count < 0) and the archive request differ in their first
// items only.
QUrl HxCoursewareJob::docZipUrl(int count) const
{
    // For an https source of 12 pages the archive query is
    // info=1&words=12&ssl=1&furl=https%3A%2F%2F and so on; the info request starts with info=0 and
    // has no words item.
    const QString furl = HxOssService::instance()->objectUrl(d->ossPath);
    QStringList items;
    if (count < 0) {
        items << QStringLiteral("info=0");
    } else {
        items << QStringLiteral("info=1") << QStringLiteral("words=") + QString::number(count);
    }
    if (furl.contains(QLatin1String("https")))
        items << QStringLiteral("ssl=1");
    // The source address is encoded by hand so that its own "&", "=" and "?" stay inside the furl
    // item. It must be encoded before the items are joined.
    items << QStringLiteral("furl=") + QString::fromLatin1(QUrl::toPercentEncoding(furl));
    QUrl url(QStringLiteral("https://") + conversionHost());
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    qCDebug(lcCloudFileInfo) << (count < 0 ? "getDocInfoUrl" : "getDocZipUrl") << url.toString();
    return url;
}

// Keeps one info request at a time: a reply left from an earlier call is released before
// docInfoReply takes the new one.
void HxCoursewareJob::requestDocInfo()
{
    if (docInfoReply)
        docInfoReply->deleteLater();
    docInfoReply = network->get(QNetworkRequest(docInfoUrl()));
    QObject::connect(docInfoReply.data(), &QNetworkReply::finished, owner, [this] { onDocInfo(); });
}

void HxCoursewareJob::onDocInfo()
{
    QNetworkReply *reply = docInfoReply.data();
    if (!reply)
        return;
    // The member is cleared before the reply is released, so a later requestDocInfo() does not
    // touch this reply again.
    docInfoReply.clear();
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // A body that is not a JSON object fails in the same way as a network error.
    if (reply->error() != QNetworkReply::NoError || !document.isObject()) {
        qCDebug(lcCloudFileInfo) << "doc info failed" << reply->errorString();
        setError(HxCloudFileInfo::GetCoursewareInfoFailed);
        // Set for both show types, unlike in setShowFailed(), because a BrowerShow file becomes
        // showable only further down.
        owner->setLocalStatus(existing ? HxCloudFileInfo::LocalDownloadFailed
                                       : HxCloudFileInfo::LocalUploadFailed);
        return;
    }
    const QJsonObject info = document.object();
    // The first key present wins, in this order, and the later ones are not looked at.
    for (const char *key : {"SlideCount", "PageCount", "SheetCount"}) {
        if (info.contains(QLatin1String(key))) {
            transferCounter = info.value(QLatin1String(key)).toInt();
            break;
        }
    }
    qCDebug(lcCloudFileInfo) << "______get doc info:  " << transferCounter << d->showType;
    if (d->showType == HxCloudFileInfo::BrowerShow)
        owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
    // Has to come before downloadDocZip(), which puts d->pageNumber into the words item of its
    // request.
    owner->setPageNumber(transferCounter);
    downloadDocZip();
}

void HxCoursewareJob::downloadDocZip()
{
    // The file name becomes the last part of a local path, so it is checked before a path is built
    // from it.
    if (!HxCloudFileInfoPrivate::isSafeFileName(d->fileName)) {
        qCDebug(lcCloudFileInfo) << "refused file name" << d->fileName;
        setError(HxCloudFileInfo::GetCoursewarFailed);
        setShowFailed();
        return;
    }
    const QString savePath = MvStandardPaths::tempPath(d->fileName);
    HxDownloadTask *task
        = HxDownloadManager::instance()->download(docZipUrl(d->pageNumber).toString(), savePath);
    QObject::connect(task, &HxDownloadTask::finished, owner, [this, savePath](const QString &name, int code) {
        qCDebug(lcCloudFileInfo) << "---------------------" << name << code;
        // Kept in a member so that retry() can unpack the archive again without another download.
        zipPath = name;
        // The server names the archive; it must still land beside the save path.
        const bool here = QFileInfo(name).absolutePath() == QFileInfo(savePath).absolutePath();
        if (isOk(code) && here && name.contains(QLatin1String(".zip"))) {
            unzipDocZip();
        } else if (isOk(code) && here && name.contains(QLatin1String(".png"))) {
            // A picture in place of an archive ends the chain here, with no unpacking and no
            // packed.json.
            owner->setStatus(HxCloudFileInfo::Completed);
            if (d->showType == HxCloudFileInfo::ImageShow)
                owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
        } else {
            setError(HxCloudFileInfo::GetCoursewarFailed);
            setShowFailed();
        }
    });
}

void HxCoursewareJob::unzipDocZip()
{
    auto fail = [this](HxCloudFileInfo::ErrorStatus error) {
        setError(error);
        setShowFailed();
    };
    // The download handler accepts ".zip" anywhere in the name, whereas unpacking needs it at the
    // end.
    if (!zipPath.endsWith(QLatin1String(".zip")))
        return fail(HxCloudFileInfo::UnzipFileFormatError);
    // The order matters: prepareCacheFolder() sets d->localPath, which the right-hand side then
    // creates.
    if (prepareCacheFolder().isEmpty() || !QDir().mkpath(d->localPath))
        return fail(HxCloudFileInfo::UnzipFileNonExistent);
    QDir images(d->localPath);
    // Old pages must go first. uploadPackedJson() sends whatever lies in this folder, and
    // hasLocalCache() compares the number of files with the record, so leftovers would upset both.
    for (const QString &name : images.entryList(QDir::Files | QDir::Hidden | QDir::System))
        images.remove(name);
    const QString program = MvStandardPaths::rootPath(QStringLiteral("7z.exe"));
    if (!QFileInfo::exists(program)) {
        qCDebug(lcCloudFileInfo) << "___________7z.exe file not found!!!! ";
        return fail(HxCloudFileInfo::UnzipEXENonExistent);
    }
    // The archive comes from outside: it is unpacked into a fresh folder of
    // its own and only its regular page files move on.
    extractFolder = MvStandardPaths::tempPath(QStringLiteral("unpack-")
                                              + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(extractFolder))
        return fail(HxCloudFileInfo::UnzipFileNonExistent);
    if (unzip)
        unzip->deleteLater();
    unzip = new QProcess(owner);
    // A process that fails to start emits errorOccurred but not finished, so both signals are
    // needed to end every run. The second handler reacts to FailedToStart only, since a crash
    // emits finished as well and would be reported twice.
    QObject::connect(unzip, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), owner,
                     [this](int code, QProcess::ExitStatus exit) {
                         // The exit code of a crashed process has no meaning, so -1 replaces it
                         // and the run counts as failed.
                         owner->unzipFileFinished(exit == QProcess::NormalExit ? code : -1);
                     });
    QObject::connect(unzip, &QProcess::errorOccurred, owner, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            owner->unzipFileFinished(-1);
    });
    unzip->setProgram(program);
    // The x command keeps the archive's folder structure, and -o takes its folder without a space
    // between. renameImages() then looks at the top level only.
    unzip->setArguments({QStringLiteral("x"), zipPath, QStringLiteral("-o") + extractFolder});
    unzip->open(QIODevice::ReadWrite);
}

// Moves the unpacked pages into the cache under sortable names: p1.png, p2.png and p10.png become
// 00001.png, 00002.png and 00010.png, and are listed in that order in cacheRecord.
void HxCoursewareJob::renameImages()
{
    static const QRegularExpression page(QStringLiteral("^p(\\d+)\\.png$"));
    QDir extracted(extractFolder);
    QList<QPair<qint64, QString>> pages;
    const QFileInfoList entries = extracted.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden
                                                          | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = page.match(entry.fileName());
        // Folders, links and other names are skipped here and vanish with the extract folder
        // below.
        if (entry.isSymLink() || !entry.isFile() || !match.hasMatch()) {
            qCDebug(lcCloudFileInfo) << "archive entry left out:" << entry.fileName();
            continue;
        }
        // The number is for sorting, so that 10 follows 2. The digits are kept as text because the
        // old file name is rebuilt from them, and "p007.png" could not be recovered from 7.
        pages.append({match.captured(1).toLongLong(), match.captured(1)});
    }
    std::sort(pages.begin(), pages.end());
    QJsonArray names;
    bool renamed = true;
    for (const auto &number : qAsConst(pages)) {
        const QString from = extracted.filePath(QStringLiteral("p") + number.second + QStringLiteral(".png"));
        const QString to = d->localPath + HxCloudFileInfoPrivate::pageName(number.second);
        // QFile::rename() does not overwrite, so an existing target would make it fail.
        QFile::remove(to);
        if (!QFile::rename(from, to)) {
            qCDebug(lcCloudFileInfo) << "rename error~~~~" << from << to;
            renamed = false;
            break;
        }
        names.append(HxCloudFileInfoPrivate::pageName(number.second));
    }
    // Done on success and failure alike; unzipDocZip() makes a new folder for each attempt.
    extracted.removeRecursively();
    if (!renamed || names.isEmpty()) {
        // Without pages the chain would stop with no status at all.
        if (names.isEmpty())
            Q_EMIT owner->imageListIsEmpty();
        setError(HxCloudFileInfo::UnzipFailed);
        setShowFailed();
        return;
    }
    // Must be in the record before writePackedJson() writes it out.
    cacheRecord.insert(QStringLiteral("imagesName"), names);
    if (d->showType == HxCloudFileInfo::ImageShow)
        owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
    writePackedJson();
}

// Local cache ------------------------------------------------------------------

QString HxCoursewareJob::prepareCacheFolder()
{
    // Both parts come from the file's record, so from outside.
    if (!HxCloudFileInfoPrivate::isSafeFileName(d->hash)
        || !HxCloudFileInfoPrivate::isSafeFileName(d->fileNameHash))
        return QString();
    // An own file's folder in storage is built from the same pair of hashes, see dataFolder().
    const QString folder = MvStandardPaths::tempPath(QStringLiteral("cache_File"), d->hash, d->fileNameHash);
    if (!QDir().mkpath(folder)) {
        qCDebug(lcCloudFileInfo) << "mkdir hex failed.";
        return QString();
    }
    if (!QDir().mkpath(folder + QStringLiteral("/images"))) {
        qCDebug(lcCloudFileInfo) << "mkdir images failed.";
        return QString();
    }
    // Both paths are set only once the folders exist, so a failure leaves them unchanged.
    // prepare() takes an empty cacheRecordPath as the sign that no folder could be made. localPath
    // ends in a slash because page names are appended to it directly.
    cacheRecordPath = folder + QLatin1Char('/') + PackedJson;
    d->setLocalPath(folder + QStringLiteral("/images/"));
    return folder;
}

// Tells whether the pages can be shown without a transfer. It also creates the cache folders and
// sets their paths, even when the answer is no, and on success takes the page number from the
// record.
bool HxCoursewareJob::hasLocalCache()
{
    if (prepareCacheFolder().isEmpty())
        return false;
    QFile file(cacheRecordPath);
    // Stays 0 when the record cannot be opened, is not JSON or has no imagesName.
    int n = 0;
    if (file.open(QIODevice::ReadOnly))
        n = QJsonDocument::fromJson(file.readAll())
                .object()
                .value(QStringLiteral("imagesName"))
                .toArray()
                .size();
    // A record of no pages is no cache: nothing could be shown from it.
    const int files = QDir(d->localPath).entryList(QDir::Files).size();
    // The folder must hold as many files as the record has pages, or exactly twice as many: 12
    // pages pass with 12 or 24 files, but not with 13.
    if (n == 0 || !file.exists() || (files != n && files != 2 * n))
        return false;
    owner->setPageNumber(n);
    return true;
}

// Completes the record that renameImages() began with imagesName, then saves and uploads it.
void HxCoursewareJob::writePackedJson()
{
    cacheRecord.insert(QStringLiteral("fileName"), d->fileName);
    cacheRecord.insert(QStringLiteral("hash"), d->hash);
    // readPackedJson() reads this entry back to learn where the images are stored.
    cacheRecord.insert(QStringLiteral("ossImagesPath"), dataFolder() + QStringLiteral("images/"));
    if (prepareCacheFolder().isEmpty())
        return setError(HxCloudFileInfo::UploadJsonFailed);
    QFile file(cacheRecordPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCDebug(lcCloudFileInfo) << "Open failed.";
        return setError(HxCloudFileInfo::UploadJsonFailed);
    }
    file.write(QJsonDocument(cacheRecord).toJson(QJsonDocument::Indented));
    // Closing flushes the buffered data, so the upload that follows reads the whole record.
    file.close();
    uploadPackedJson();
}

// Also entered straight from retry(), when the record may no longer be on disk or was never
// written.
void HxCoursewareJob::uploadPackedJson()
{
    if (!QFileInfo::exists(cacheRecordPath))
        return setError(HxCloudFileInfo::UploadJsonFailed);
    HxOssReply *reply = HxOssService::instance()->uploadFile(QFileInfo(cacheRecordPath).absoluteFilePath(),
                                                             dataFolder() + PackedJson);
    QObject::connect(reply, &HxOssReply::uploadFinished, owner, [this](int code) {
        qCDebug(lcCloudFileInfo) << "--------------status code:    " << code;
        if (!isOk(code))
            return setError(HxCloudFileInfo::UploadJsonFailed);
        // A retry starts from the folder again, never from what an earlier
        // attempt left in the list.
        imageList.clear();
        const QDir images(d->localPath);
        for (const QFileInfo &entry : images.entryInfoList(QDir::Files, QDir::Name))
            imageList.append(entry.absoluteFilePath());
        uploadImagesToOSS();
    });
}

// Sends the images batch by batch. With 12 images and a batch size of 10, the first batch counts
// transferCounter from 10 down to 0, then the second starts with the 2 that are left.
void HxCoursewareJob::uploadImagesToOSS()
{
    if (imageList.isEmpty()) {
        qCDebug(lcCloudFileInfo) << "--------------upload image list is empty!!!";
        setError(HxCloudFileInfo::UploadImageFailed);
        Q_EMIT owner->imageListIsEmpty();
        return;
    }
    const int n = qMin(batchSize, imageList.size());
    transferCounter = n;
    // Each reply carries the number of its batch. Once batchId has moved on, late replies neither
    // count down, report an error nor start another batch.
    const int batch = ++batchId;
    const QString target = dataFolder() + QStringLiteral("images/");
    // mid() returns a list of its own, so removals from imageList do not disturb this loop.
    for (const QString &entry : imageList.mid(0, n)) {
        HxOssReply *reply = HxOssService::instance()->uploadFile(entry, target + QFileInfo(entry).fileName());
        QObject::connect(reply, &HxOssReply::uploadFinished, owner, [this, entry, batch](int code) {
            if (!isOk(code)) {
                qCDebug(lcCloudFileInfo) << "--------upload images------status code:    " << code << entry;
                if (batch == batchId) {
                    ++batchId; // the rest of this batch no longer counts
                    setError(HxCloudFileInfo::UploadImageFailed);
                }
                return;
            }
            // Comes before the batch check, so a late success in a failed batch also shortens the
            // list. A retry then sends only what is left.
            imageList.removeOne(entry);
            // The counter goes down only for the current batch, because the first condition ends
            // the test for older ones.
            if (batch != batchId || --transferCounter > 0)
                return;
            if (!imageList.isEmpty())
                uploadImagesToOSS();
            else if (existing)
                owner->setStatus(HxCloudFileInfo::Completed);
            else
                uploadInfoToHxService();
        });
    }
}

// Needs cacheRecordPath, so prepareCacheFolder() must have succeeded before.
void HxCoursewareJob::downloadJsonFileFromOSS()
{
    const QString target = cacheRecordPath;
    qCDebug(lcCloudFileInfo) << "111:   " << dataFolder() + PackedJson << target;
    // Removing also fails when there was no old record, so the result is only logged.
    if (!target.isEmpty() && !QFile::remove(target))
        qCDebug(lcCloudFileInfo) << "removed json file failed!!";
    HxOssReply *reply = HxOssService::instance()->downloadFile(dataFolder() + PackedJson, target);
    QObject::connect(reply, &HxOssReply::downloadFinished, owner, [this](int code) {
        qCDebug(lcCloudFileInfo) << "--------downloadJsonFileFromOSS------status code:    " << code;
        // An own file falls back to uploading its source first; the source of a server file is
        // already in storage, so its conversion can be requested directly.
        if (isOk(code))
            readPackedJson();
        else if (!existing)
            uploadSourceFileToOSS();
        else
            requestDocInfo();
    });
}

// Checks the downloaded record before using it. One that cannot be read or parsed, or that holds a
// bad name, is a failure for a server file and sends an own file to the conversion.
void HxCoursewareJob::readPackedJson()
{
    // The form that pageName() produces: "00012.png" matches, while "p12.png" and names with a
    // folder part do not.
    static const QRegularExpression page(QStringLiteral("^\\d{5}\\.png$"));
    QFile file(cacheRecordPath);
    QJsonParseError error {};
    const QJsonDocument document
        = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    const QJsonObject record = document.object();
    QStringList names;
    for (const QJsonValue &name : record.value(QStringLiteral("imagesName")).toArray())
        names.append(name.toString());
    // The names become local file names: pages only.
    const bool safe = std::all_of(names.cbegin(), names.cend(),
                                  [](const QString &name) { return page.match(name).hasMatch(); });
    if (!document.isObject() || !safe) {
        qCDebug(lcCloudFileInfo) << "packed.json refused";
        if (existing)
            return setError(HxCloudFileInfo::DownloadJsonFailed);
        return uploadSourceFileToOSS();
    }
    if (record.contains(QStringLiteral("ossImagesPath")))
        ossImagesPath = record.value(QStringLiteral("ossImagesPath")).toString();
    if (!record.contains(QStringLiteral("imagesName")))
        return;
    // An empty list also passes the check above; downloadImagesFromOSS() then reports it as a
    // failure.
    imageList = names;
    owner->setPageNumber(imageList.size());
    // A BrowerShow server file can be shown before its page images have arrived.
    if (d->showType == HxCloudFileInfo::BrowerShow && existing)
        owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
    downloadImagesFromOSS();
}

// Fetches the pages with the same batch counting as uploadImagesToOSS(), each straight into
// localPath under its own name.
void HxCoursewareJob::downloadImagesFromOSS()
{
    if (imageList.isEmpty()) {
        qCDebug(lcCloudFileInfo) << "--------------download image list is empty!!!";
        setError(HxCloudFileInfo::DownloadImageFailed);
        owner->setLocalStatus(HxCloudFileInfo::LocalDownloadFailed);
        Q_EMIT owner->imageListIsEmpty();
        return;
    }
    const int n = qMin(batchSize, imageList.size());
    transferCounter = n;
    const int batch = ++batchId;
    qCDebug(lcCloudFileInfo) << "-------downloadImagesFromOSS tmpNumber:    " << n;
    for (const QString &name : imageList.mid(0, n)) {
        HxOssReply *reply = HxOssService::instance()->downloadFile(ossImagesPath + name, d->localPath + name);
        QObject::connect(reply, &HxOssReply::downloadFinished, owner, [this, name, batch](int code) {
            if (!isOk(code)) {
                qCDebug(lcCloudFileInfo) << "-------downloadImagesFromOSS statusCode:    " << code << name;
                // Only the first failure of a batch acts. Otherwise several failed pages would
                // each start the source upload again.
                if (batch != batchId)
                    return;
                ++batchId;
                if (!existing)
                    return uploadSourceFileToOSS();
                if (d->showType == HxCloudFileInfo::ImageShow)
                    owner->setLocalStatus(HxCloudFileInfo::LocalDownloadFailed);
                return setError(HxCloudFileInfo::DownloadImageFailed);
            }
            imageList.removeOne(name);
            if (batch != batchId || --transferCounter > 0)
                return;
            if (!imageList.isEmpty())
                return downloadImagesFromOSS();
            // An own file is complete here before it is registered; a failed registration can
            // still turn the status into UploadFailed.
            owner->setStatus(HxCloudFileInfo::Completed);
            owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
            if (!existing)
                uploadInfoToHxService();
        });
    }
}

// Entry points -------------------------------------------------------------------

void HxCoursewareJob::startUpload(const QJsonObject &record)
{
    // Must be set before the probe, because dataFolder() and the error states depend on it.
    existing = false;
    uploadRecord = record;
    chooseShowType();
    probeOssCache();
}

void HxCoursewareJob::prepare()
{
    owner->setStatus(HxCloudFileInfo::Transferring);
    owner->setLocalStatus(HxCloudFileInfo::LocalTransferring);
    // Besides answering, this sets the cacheRecordPath that is tested below.
    if (hasLocalCache()) {
        owner->setStatus(HxCloudFileInfo::Completed);
        owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
        return;
    }
    existing = true;
    chooseShowType();
    if (cacheRecordPath.isEmpty()) {
        // The record's hashes cannot name a local folder.
        setError(HxCloudFileInfo::DownloadJsonFailed);
        owner->setLocalStatus(HxCloudFileInfo::LocalDownloadFailed);
        return;
    }
    downloadJsonFileFromOSS();
}

void HxCoursewareJob::retry()
{
    qCDebug(lcCloudFileInfo) << "the error status is:   " << d->status << d->errorStatus << existing;
    // Only a failed file restarts, so a running chain is not started a second time.
    if (d->status != HxCloudFileInfo::UploadFailed && d->status != HxCloudFileInfo::DownloadFailed)
        return;
    // Marks the run as a retry, which setError() reads when an own file fails again.
    owner->setStatus(HxCloudFileInfo::ReloadFile);
    // Each error leads back to the step that set it. That step works on the members left by the
    // earlier run, such as zipPath or the rest of imageList, so the finished steps before it are
    // not repeated.
    switch (d->errorStatus) {
    case HxCloudFileInfo::UploadFileFailed:
        return uploadSourceFileToOSS();
    case HxCloudFileInfo::GetCoursewareInfoFailed:
        return requestDocInfo();
    case HxCloudFileInfo::GetCoursewarFailed:
        return downloadDocZip();
    case HxCloudFileInfo::UnzipFileFormatError:
    case HxCloudFileInfo::UnzipFileNonExistent:
    case HxCloudFileInfo::UnzipEXENonExistent:
    case HxCloudFileInfo::UnzipFailed:
        return unzipDocZip();
    case HxCloudFileInfo::UploadJsonFailed:
        return uploadPackedJson();
    case HxCloudFileInfo::UploadImageFailed:
        return uploadImagesToOSS();
    case HxCloudFileInfo::UploadHashFailed:
        return uploadInfoToHxService();
    case HxCloudFileInfo::DownloadJsonFailed:
    case HxCloudFileInfo::DownloadImageFailed:
    case HxCloudFileInfo::DownloadHashFailed:
        // A server file starts its preparation from storage again.
        if (existing) {
            owner->setStatus(HxCloudFileInfo::Transferring);
            owner->setLocalStatus(HxCloudFileInfo::LocalTransferring);
            downloadJsonFileFromOSS();
        }
        return;
    }
}

// Takes the process's exit code, or -1 for a crash or a failed start. Only 0 goes on to the pages;
// 7-Zip's warning code 1 counts as a failure too.
void HxCoursewareJob::unzipFinished(int exitCode)
{
    qCDebug(lcCloudFileInfo) << "unzip file exit code:  " << exitCode;
    if (exitCode == 0)
        return renameImages();
    // Drops a partly unpacked folder. The archive itself stays, since a retry unpacks it again.
    QDir(extractFolder).removeRecursively();
    setError(HxCloudFileInfo::UnzipFailed);
    setShowFailed();
}
