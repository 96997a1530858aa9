#include "hxcloudfileinfo.h"
#include "hxcloudfileinfo_p.h"

#include "hxactiveuser.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"

#include <hxdownloadmanager.h>
#include <hxdownloadtask.h>
#include <hxossreply.h>
#include <hxossservice.h>
#include <hxwebreply.h>
#include <hxwebservice.h>
#include <mvstandardpaths.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUuid>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCloudFileInfo, "Hx.CloudFileInfo")

namespace {

const QString PackedJson = QStringLiteral("packed.json");

bool isOk(int code)
{
    return code == 200;
}

} // namespace

int HxCloudFileInfoPrivate::batchSize = 10;

HxCloudFileInfoPrivate::HxCloudFileInfoPrivate(HxCloudFileInfo *owner)
    : owner(owner)
    , network(new QNetworkAccessManager(owner))
{
}

QString HxCloudFileInfoPrivate::sizeText(qint64 bytes)
{
    // Hundredths of the unit; the remainder's tenth part would reach 102.
    auto text = [](qint64 whole, qint64 rest, const char *unit) {
        return QStringLiteral("%1.%2 %3")
            .arg(whole)
            .arg(qMin<qint64>(99, rest / 10), 2, 10, QLatin1Char('0'))
            .arg(QLatin1String(unit));
    };
    if (bytes >= 1073741824) {
        const qint64 m = bytes / 1048576;
        return text(m / 1024, m % 1024, "GB");
    }
    if (bytes >= 1048576) {
        const qint64 k = bytes / 1024;
        return text(k / 1024, k % 1024, "MB");
    }
    if (bytes >= 1024)
        return text(bytes / 1024, bytes % 1024, "KB");
    return QString::number(bytes);
}

QString HxCloudFileInfoPrivate::pageName(const QString &number)
{
    return (QStringLiteral("000000") + number).right(5) + QStringLiteral(".png");
}

int HxCloudFileInfoPrivate::documentType(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String("ppt")) || lower.endsWith(QLatin1String("pptx")))
        return 4;
    if (lower.endsWith(QLatin1String("doc")) || lower.endsWith(QLatin1String("docx")))
        return 2;
    if (lower.endsWith(QLatin1String("xls")) || lower.endsWith(QLatin1String("xlsx")))
        return 3;
    if (lower.endsWith(QLatin1String("pdf")))
        return 1;
    return 0;
}

QString HxCloudFileInfoPrivate::md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&file))
        return QString();
    return QString::fromLatin1(md5.result().toHex());
}

bool HxCloudFileInfoPrivate::isSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool HxCloudFileInfoPrivate::isSafeFileId(const QString &id)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(id).hasMatch();
}

QString HxCloudFileInfoPrivate::conversionHost()
{
    return qEnvironmentVariable("HX_CONVERT_HOST", QStringLiteral("convert.mivon.example"));
}

void HxCloudFileInfoPrivate::trustConfiguredCa()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString file = qEnvironmentVariable("HX_TLS_CA_FILE");
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
    if (extra.isEmpty()) {
        qCWarning(lcCloudFileInfo) << "no CA certificate in" << file;
        return;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(config.caCertificates() + extra);
    QSslConfiguration::setDefaultConfiguration(config);
}

QString HxCloudFileInfoPrivate::roomId() const
{
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    return kernel ? kernel->readyInfo()->roomId() : QString();
}

QString HxCloudFileInfoPrivate::dataFolder() const
{
    if (existing)
        return ossPath.left(ossPath.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("documents/%1/%2/%3/").arg(roomId(), hash, fileNameHash);
}

template<typename T>
void HxCloudFileInfoPrivate::store(T &field, const T &value, void (HxCloudFileInfo::*signal)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(owner->*signal)();
}

void HxCloudFileInfoPrivate::setLocalPath(const QString &path)
{
    localPath = path;
    Q_EMIT owner->localPathChanged();
}

void HxCloudFileInfoPrivate::setError(HxCloudFileInfo::ErrorStatus error)
{
    if (!existing && status == HxCloudFileInfo::ReloadFile) {
        owner->setStatus(HxCloudFileInfo::FileNotFound);
        owner->setLocalStatus(HxCloudFileInfo::LocalFileNotFound);
    } else {
        owner->setStatus(existing ? HxCloudFileInfo::DownloadFailed : HxCloudFileInfo::UploadFailed);
    }
    owner->setErrorStatus(error);
}

void HxCloudFileInfoPrivate::setShowFailed()
{
    if (showType == HxCloudFileInfo::ImageShow)
        owner->setLocalStatus(existing ? HxCloudFileInfo::LocalDownloadFailed
                                       : HxCloudFileInfo::LocalUploadFailed);
}

void HxCloudFileInfoPrivate::chooseShowType()
{
    const QString lower = fileName.toLower();
    if (!fileName.isEmpty() && !lower.endsWith(QLatin1String("ppt"))
        && !lower.endsWith(QLatin1String("pptx")))
        showType = HxCloudFileInfo::ImageShow;
}

// Upload and registration ----------------------------------------------------

void HxCloudFileInfoPrivate::probeOssCache()
{
    // Only the status counts; storage transfers need a file to land in.
    const QString scratch = MvStandardPaths::tempPath(QStringLiteral("probe-")
                                                      + QUuid::createUuid().toString(QUuid::WithoutBraces));
    HxOssReply *reply = HxOssService::instance()->downloadFile(dataFolder() + PackedJson, scratch);
    QObject::connect(reply, &HxOssReply::downloadFinished, owner, [this, scratch](int code) {
        QFile::remove(scratch);
        qCDebug(lcCloudFileInfo) << "--------ossHasJsonCache------status code:    " << code;
        const bool local = hasLocalCache();
        if (isOk(code) && local) {
            owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
            uploadInfoToHxService();
        } else if (isOk(code)) {
            downloadJsonFileFromOSS();
        } else {
            if (local)
                owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
            uploadSourceFileToOSS();
        }
    });
}

void HxCloudFileInfoPrivate::uploadSourceFileToOSS()
{
    qCDebug(lcCloudFileInfo) << "--------uploadSourceFileToOSS:    " << filePath << ossPath;
    if (filePath.isEmpty() || ossPath.isEmpty()) {
        owner->setStatus(HxCloudFileInfo::FileNotFound);
        owner->setLocalStatus(HxCloudFileInfo::LocalFileNotFound);
        return;
    }
    HxOssReply *reply = HxOssService::instance()->uploadFile(filePath, ossPath);
    const QString link = reply->objectUrl();
    QObject::connect(reply, &HxOssReply::uploadFinished, owner, [this, link](int code) {
        qCDebug(lcCloudFileInfo) << "--------uploadSourceFileToOSS:  statusCode  " << code;
        uploadRecord.insert(QStringLiteral("link"), link);
        if (isOk(code))
            requestDocInfo();
        else if (!existing)
            setError(HxCloudFileInfo::UploadFileFailed);
        else
            owner->setStatus(HxCloudFileInfo::DownloadFailed);
    });
}

void HxCloudFileInfoPrivate::uploadInfoToHxService()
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
        if (rows.size() == 1)
            fileId
                = QString::number(rows.at(0).toObject().value(QStringLiteral("id")).toVariant().toLongLong());
        owner->setStatus(HxCloudFileInfo::Completed);
    });
}

// Conversion -------------------------------------------------------------------

QUrl HxCloudFileInfoPrivate::docInfoUrl() const
{
    return docZipUrl(-1);
}

// The info request (count < 0) and the archive request differ in their first
// items only.
QUrl HxCloudFileInfoPrivate::docZipUrl(int count) const
{
    const QString furl = HxOssService::instance()->objectUrl(ossPath);
    QStringList items;
    if (count < 0) {
        items << QStringLiteral("info=0");
    } else {
        items << QStringLiteral("info=1") << QStringLiteral("words=") + QString::number(count);
    }
    if (furl.contains(QLatin1String("https")))
        items << QStringLiteral("ssl=1");
    items << QStringLiteral("furl=") + QString::fromLatin1(QUrl::toPercentEncoding(furl));
    QUrl url(QStringLiteral("https://") + conversionHost());
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    qCDebug(lcCloudFileInfo) << (count < 0 ? "getDocInfoUrl" : "getDocZipUrl") << url.toString();
    return url;
}

void HxCloudFileInfoPrivate::requestDocInfo()
{
    if (docInfoReply)
        docInfoReply->deleteLater();
    docInfoReply = network->get(QNetworkRequest(docInfoUrl()));
    QObject::connect(docInfoReply.data(), &QNetworkReply::finished, owner, [this] { onDocInfo(); });
}

void HxCloudFileInfoPrivate::onDocInfo()
{
    QNetworkReply *reply = docInfoReply.data();
    if (!reply)
        return;
    docInfoReply.clear();
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (reply->error() != QNetworkReply::NoError || !document.isObject()) {
        qCDebug(lcCloudFileInfo) << "doc info failed" << reply->errorString();
        setError(HxCloudFileInfo::GetCoursewareInfoFailed);
        owner->setLocalStatus(existing ? HxCloudFileInfo::LocalDownloadFailed
                                       : HxCloudFileInfo::LocalUploadFailed);
        return;
    }
    const QJsonObject info = document.object();
    for (const char *key : {"SlideCount", "PageCount", "SheetCount"}) {
        if (info.contains(QLatin1String(key))) {
            transferCounter = info.value(QLatin1String(key)).toInt();
            break;
        }
    }
    qCDebug(lcCloudFileInfo) << "______get doc info:  " << transferCounter << showType;
    if (showType == HxCloudFileInfo::BrowerShow)
        owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
    owner->setPageNumber(transferCounter);
    downloadDocZip();
}

void HxCloudFileInfoPrivate::downloadDocZip()
{
    if (!isSafeFileName(fileName)) {
        qCDebug(lcCloudFileInfo) << "refused file name" << fileName;
        setError(HxCloudFileInfo::GetCoursewarFailed);
        setShowFailed();
        return;
    }
    const QString savePath = MvStandardPaths::tempPath(fileName);
    HxDownloadTask *task
        = HxDownloadManager::instance()->download(docZipUrl(pageNumber).toString(), savePath);
    QObject::connect(task, &HxDownloadTask::finished, owner, [this, savePath](const QString &name, int code) {
        qCDebug(lcCloudFileInfo) << "---------------------" << name << code;
        zipPath = name;
        // The server names the archive; it must still land beside the save path.
        const bool here = QFileInfo(name).absolutePath() == QFileInfo(savePath).absolutePath();
        if (isOk(code) && here && name.contains(QLatin1String(".zip"))) {
            unzipDocZip();
        } else if (isOk(code) && here && name.contains(QLatin1String(".png"))) {
            owner->setStatus(HxCloudFileInfo::Completed);
            if (showType == HxCloudFileInfo::ImageShow)
                owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
        } else {
            setError(HxCloudFileInfo::GetCoursewarFailed);
            setShowFailed();
        }
    });
}

void HxCloudFileInfoPrivate::unzipDocZip()
{
    auto fail = [this](HxCloudFileInfo::ErrorStatus error) {
        setError(error);
        setShowFailed();
    };
    if (!zipPath.endsWith(QLatin1String(".zip")))
        return fail(HxCloudFileInfo::UnzipFileFormatError);
    if (prepareCacheFolder().isEmpty() || !QDir().mkpath(localPath))
        return fail(HxCloudFileInfo::UnzipFileNonExistent);
    QDir images(localPath);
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
    QObject::connect(unzip, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), owner,
                     [this](int code, QProcess::ExitStatus exit) {
                         owner->unzipFileFinished(exit == QProcess::NormalExit ? code : -1);
                     });
    QObject::connect(unzip, &QProcess::errorOccurred, owner, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            owner->unzipFileFinished(-1);
    });
    unzip->setProgram(program);
    unzip->setArguments({QStringLiteral("x"), zipPath, QStringLiteral("-o") + extractFolder});
    unzip->open(QIODevice::ReadWrite);
}

void HxCloudFileInfoPrivate::renameImages()
{
    static const QRegularExpression page(QStringLiteral("^p(\\d+)\\.png$"));
    QDir extracted(extractFolder);
    QList<QPair<qint64, QString>> pages;
    const QFileInfoList entries = extracted.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden
                                                          | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = page.match(entry.fileName());
        if (entry.isSymLink() || !entry.isFile() || !match.hasMatch()) {
            qCDebug(lcCloudFileInfo) << "archive entry left out:" << entry.fileName();
            continue;
        }
        pages.append({match.captured(1).toLongLong(), match.captured(1)});
    }
    std::sort(pages.begin(), pages.end());
    QJsonArray names;
    bool renamed = true;
    for (const auto &number : qAsConst(pages)) {
        const QString from = extracted.filePath(QStringLiteral("p") + number.second + QStringLiteral(".png"));
        const QString to = localPath + pageName(number.second);
        QFile::remove(to);
        if (!QFile::rename(from, to)) {
            qCDebug(lcCloudFileInfo) << "rename error~~~~" << from << to;
            renamed = false;
            break;
        }
        names.append(pageName(number.second));
    }
    extracted.removeRecursively();
    if (!renamed || names.isEmpty()) {
        // Without pages the chain would stop with no status at all.
        if (names.isEmpty())
            Q_EMIT owner->imageListIsEmpty();
        setError(HxCloudFileInfo::UnzipFailed);
        setShowFailed();
        return;
    }
    cacheRecord.insert(QStringLiteral("imagesName"), names);
    if (showType == HxCloudFileInfo::ImageShow)
        owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
    writePackedJson();
}

// Local cache ------------------------------------------------------------------

QString HxCloudFileInfoPrivate::prepareCacheFolder()
{
    // Both parts come from the file's record, so from outside.
    if (!isSafeFileName(hash) || !isSafeFileName(fileNameHash))
        return QString();
    const QString folder = MvStandardPaths::tempPath(QStringLiteral("cache_File"), hash, fileNameHash);
    if (!QDir().mkpath(folder)) {
        qCDebug(lcCloudFileInfo) << "mkdir hex failed.";
        return QString();
    }
    if (!QDir().mkpath(folder + QStringLiteral("/images"))) {
        qCDebug(lcCloudFileInfo) << "mkdir images failed.";
        return QString();
    }
    cacheRecordPath = folder + QLatin1Char('/') + PackedJson;
    setLocalPath(folder + QStringLiteral("/images/"));
    return folder;
}

bool HxCloudFileInfoPrivate::hasLocalCache()
{
    if (prepareCacheFolder().isEmpty())
        return false;
    QFile file(cacheRecordPath);
    int n = 0;
    if (file.open(QIODevice::ReadOnly))
        n = QJsonDocument::fromJson(file.readAll())
                .object()
                .value(QStringLiteral("imagesName"))
                .toArray()
                .size();
    // A record of no pages is no cache: nothing could be shown from it.
    const int files = QDir(localPath).entryList(QDir::Files).size();
    if (n == 0 || !file.exists() || (files != n && files != 2 * n))
        return false;
    owner->setPageNumber(n);
    return true;
}

void HxCloudFileInfoPrivate::writePackedJson()
{
    cacheRecord.insert(QStringLiteral("fileName"), fileName);
    cacheRecord.insert(QStringLiteral("hash"), hash);
    cacheRecord.insert(QStringLiteral("ossImagesPath"), dataFolder() + QStringLiteral("images/"));
    if (prepareCacheFolder().isEmpty())
        return setError(HxCloudFileInfo::UploadJsonFailed);
    QFile file(cacheRecordPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCDebug(lcCloudFileInfo) << "Open failed.";
        return setError(HxCloudFileInfo::UploadJsonFailed);
    }
    file.write(QJsonDocument(cacheRecord).toJson(QJsonDocument::Indented));
    file.close();
    uploadPackedJson();
}

void HxCloudFileInfoPrivate::uploadPackedJson()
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
        const QDir images(localPath);
        for (const QFileInfo &entry : images.entryInfoList(QDir::Files, QDir::Name))
            imageList.append(entry.absoluteFilePath());
        uploadImagesToOSS();
    });
}

void HxCloudFileInfoPrivate::uploadImagesToOSS()
{
    if (imageList.isEmpty()) {
        qCDebug(lcCloudFileInfo) << "--------------upload image list is empty!!!";
        setError(HxCloudFileInfo::UploadImageFailed);
        Q_EMIT owner->imageListIsEmpty();
        return;
    }
    const int n = qMin(batchSize, imageList.size());
    transferCounter = n;
    const int batch = ++batchId;
    const QString target = dataFolder() + QStringLiteral("images/");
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
            imageList.removeOne(entry);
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

void HxCloudFileInfoPrivate::downloadJsonFileFromOSS()
{
    const QString target = cacheRecordPath;
    qCDebug(lcCloudFileInfo) << "111:   " << dataFolder() + PackedJson << target;
    if (!target.isEmpty() && !QFile::remove(target))
        qCDebug(lcCloudFileInfo) << "removed json file failed!!";
    HxOssReply *reply = HxOssService::instance()->downloadFile(dataFolder() + PackedJson, target);
    QObject::connect(reply, &HxOssReply::downloadFinished, owner, [this](int code) {
        qCDebug(lcCloudFileInfo) << "--------downloadJsonFileFromOSS------status code:    " << code;
        if (isOk(code))
            readPackedJson();
        else if (!existing)
            uploadSourceFileToOSS();
        else
            requestDocInfo();
    });
}

void HxCloudFileInfoPrivate::readPackedJson()
{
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
    imageList = names;
    owner->setPageNumber(imageList.size());
    if (showType == HxCloudFileInfo::BrowerShow && existing)
        owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
    downloadImagesFromOSS();
}

void HxCloudFileInfoPrivate::downloadImagesFromOSS()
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
        HxOssReply *reply = HxOssService::instance()->downloadFile(ossImagesPath + name, localPath + name);
        QObject::connect(reply, &HxOssReply::downloadFinished, owner, [this, name, batch](int code) {
            if (!isOk(code)) {
                qCDebug(lcCloudFileInfo) << "-------downloadImagesFromOSS statusCode:    " << code << name;
                if (batch != batchId)
                    return;
                ++batchId;
                if (!existing)
                    return uploadSourceFileToOSS();
                if (showType == HxCloudFileInfo::ImageShow)
                    owner->setLocalStatus(HxCloudFileInfo::LocalDownloadFailed);
                return setError(HxCloudFileInfo::DownloadImageFailed);
            }
            imageList.removeOne(name);
            if (batch != batchId || --transferCounter > 0)
                return;
            if (!imageList.isEmpty())
                return downloadImagesFromOSS();
            owner->setStatus(HxCloudFileInfo::Completed);
            owner->setLocalStatus(HxCloudFileInfo::LocalCoursewareCanShow);
            if (!existing)
                uploadInfoToHxService();
        });
    }
}

// HxCloudFileInfo ----------------------------------------------------------------

HxCloudFileInfo::HxCloudFileInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxCloudFileInfoPrivate(this))
{
    qRegisterMetaType<HxCloudFileInfo *>("HxCloudFileInfo*");
    HxCloudFileInfoPrivate::trustConfiguredCa();
}

HxCloudFileInfo::~HxCloudFileInfo() = default;

#define HX_GETTER(type, name)                                                                                \
    type HxCloudFileInfo::name() const                                                                       \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }
HX_GETTER(QString, fileId)
HX_GETTER(QString, fileName)
HX_GETTER(QString, fileLink)
HX_GETTER(QString, fileSize)
HX_GETTER(QString, fileType)
HX_GETTER(QString, modifier)
HX_GETTER(QString, modifyTime)
HX_GETTER(QString, filePath)
HX_GETTER(QString, hash)
HX_GETTER(QString, ossPath)
HX_GETTER(QString, fileNameHash)
HX_GETTER(QString, localPath)
HX_GETTER(bool, isProtected)
HX_GETTER(bool, isCourseware)
HX_GETTER(bool, hasLocalFile)
HX_GETTER(HxCloudFileInfo::Status, status)
HX_GETTER(HxCloudFileInfo::ErrorStatus, errorStatus)
HX_GETTER(int, pageNumber)
HX_GETTER(HxCloudFileInfo::LocalStatus, localStatus)
HX_GETTER(HxCloudFileInfo::ShowType, showType)
#undef HX_GETTER

void HxCloudFileInfo::setHash(const QString &hash)
{
    d_func()->store(d_func()->hash, hash, &HxCloudFileInfo::hashChanged);
}

void HxCloudFileInfo::setOssPath(const QString &path)
{
    d_func()->store(d_func()->ossPath, path, &HxCloudFileInfo::ossPathChanged);
}

void HxCloudFileInfo::setHasLocalFile(bool has)
{
    d_func()->store(d_func()->hasLocalFile, has, &HxCloudFileInfo::hasLocalFileChanged);
}

void HxCloudFileInfo::setStatus(Status status)
{
    d_func()->store(d_func()->status, status, &HxCloudFileInfo::statusChanged);
}

void HxCloudFileInfo::setErrorStatus(ErrorStatus status)
{
    d_func()->store(d_func()->errorStatus, status, &HxCloudFileInfo::errorStatusChanged);
}

void HxCloudFileInfo::setPageNumber(int number)
{
    d_func()->store(d_func()->pageNumber, number, &HxCloudFileInfo::pageNumberChanged);
}

void HxCloudFileInfo::setLocalStatus(LocalStatus status)
{
    d_func()->store(d_func()->localStatus, status, &HxCloudFileInfo::localStatusChanged);
}

QString HxCloudFileInfo::fileNameHashOf(const QString &name)
{
    if (name.isEmpty())
        return QString();
    quint32 h = 0;
    for (const QChar c : name)
        h = 31 * h + c.unicode();
    return QString::number(h);
}

QString HxCloudFileInfo::duplicateKey(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return HxCloudFileInfoPrivate::md5Of(path) + fileNameHashOf(QFileInfo(path).fileName());
}

void HxCloudFileInfo::loadFromJson(const QJsonObject &record)
{
    Q_D(HxCloudFileInfo);
    auto text
        = [&record](const char *key) { return record.value(QLatin1String(key)).toVariant().toString(); };
    // A temporary id gives way to the server's, however the id arrives.
    const QJsonValue id = record.value(QStringLiteral("id"));
    if ((d->fileId.isEmpty() || d->fileId.contains(QLatin1Char('{'))) && !id.isUndefined() && !id.isNull())
        d->fileId = id.isString() ? id.toString() : QString::number(id.toVariant().toLongLong());
    setOssPath(text("path"));
    if (record.contains(QStringLiteral("hash")))
        setHash(text("hash"));
    QString nameHash = text("file_name_hash");
    if (nameHash.isEmpty())
        nameHash = fileNameHashOf(text("name"));
    d->store(d->fileNameHash, nameHash, &HxCloudFileInfo::fileNameHashChanged);
    d->store(d->fileName, text("name"), &HxCloudFileInfo::fileNameChanged);
    d->store(d->fileLink, text("link"), &HxCloudFileInfo::fileLinkChanged);
    // The server keeps the decimal byte count that uploads send: shown with
    // its unit, as the client's own rows show it.
    QString size = text("files_size");
    bool isByteCount = false;
    const qint64 bytes = size.toLongLong(&isByteCount);
    if (isByteCount && bytes >= 0)
        size = HxCloudFileInfoPrivate::sizeText(bytes);
    d->store(d->fileSize, size, &HxCloudFileInfo::fileSizeChanged);
    d->store(d->fileType, text("type"), &HxCloudFileInfo::fileTypeChanged);
    d->store(d->modifier, text("nickname"), &HxCloudFileInfo::modifierChanged);
    d->store(d->modifyTime, text("time"), &HxCloudFileInfo::modifyTimeChanged);
    d->store(d->isProtected, record.value(QStringLiteral("private")).toInt() == 1,
             &HxCloudFileInfo::isProtectedChanged);
    d->store(d->isCourseware, record.value(QStringLiteral("is_courseware")).toInt() == 1,
             &HxCloudFileInfo::isCoursewareChanged);
}

void HxCloudFileInfo::updateFileInfoToList(const QString &localPath)
{
    Q_D(HxCloudFileInfo);
    d->existing = false;
    qCDebug(lcCloudFileInfo) << Q_FUNC_INFO << localPath;
    const QFileInfo file(localPath);
    const QString md5 = HxCloudFileInfoPrivate::md5Of(localPath);
    const QString nameHash = fileNameHashOf(file.fileName());
    const QString objectName = md5 + nameHash + QLatin1Char('.') + file.suffix();
    const QString object = QStringLiteral("%1/%2/%3/%4/%5")
                               .arg(QStringLiteral("documents"), d->roomId(), md5, nameHash, objectName);
    d->filePath = file.absoluteFilePath();
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    d->uploadRecord
        = QJsonObject {{QStringLiteral("nickname"), kernel ? kernel->activeUser()->nickName() : QString()},
                       {QStringLiteral("time"),
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                       {QStringLiteral("name"), file.fileName()},
                       {QStringLiteral("link"), HxOssService::instance()->objectUrl(object)},
                       {QStringLiteral("type"), QMimeDatabase().mimeTypeForFile(file).name()},
                       {QStringLiteral("private"), 1},
                       {QStringLiteral("files_size"), HxCloudFileInfoPrivate::sizeText(file.size())},
                       {QStringLiteral("is_courseware"), 1},
                       {QStringLiteral("path"), object},
                       {QStringLiteral("hash"), md5},
                       {QStringLiteral("doc_type"), HxCloudFileInfoPrivate::documentType(file.suffix())},
                       {QStringLiteral("file_name_hash"), nameHash},
                       {QStringLiteral("id"), QUuid::createUuid().toString()}};
    setStatus(Transferring);
    setLocalStatus(LocalTransferring);
    loadFromJson(d->uploadRecord);
    d->uploadRecord.insert(QStringLiteral("files_size"), QString::number(file.size()));
    d->chooseShowType();
    d->probeOssCache();
}

void HxCloudFileInfo::prepareCourseware()
{
    Q_D(HxCloudFileInfo);
    setStatus(Transferring);
    setLocalStatus(LocalTransferring);
    if (d->hasLocalCache()) {
        setStatus(Completed);
        setLocalStatus(LocalCoursewareCanShow);
        return;
    }
    d->existing = true;
    d->chooseShowType();
    if (d->cacheRecordPath.isEmpty()) {
        // The record's hashes cannot name a local folder.
        d->setError(DownloadJsonFailed);
        setLocalStatus(LocalDownloadFailed);
        return;
    }
    d->downloadJsonFileFromOSS();
}

void HxCloudFileInfo::deleteFile()
{
    Q_D(HxCloudFileInfo);
    qCDebug(lcCloudFileInfo) << "deleteFile file id is: " << d->fileId << d->fileId.isEmpty();
    if (d->fileId.isEmpty() || d->fileId == QLatin1String("0") || d->fileId.contains(QLatin1Char('{'))) {
        Q_EMIT fileDeleted();
        return;
    }
    if (!HxCloudFileInfoPrivate::isSafeFileId(d->fileId)) {
        qCDebug(lcCloudFileInfo) << "deleteFile refused id" << d->fileId;
        return;
    }
    HxWebReply *reply
        = HxWebService::instance()->httpDelete(QStringLiteral("api/v1/room_files/") + d->fileId);
    if (!reply)
        return;
    connect(reply, &HxWebReply::finished, this, [this](int code) {
        qCDebug(lcCloudFileInfo) << "HxCloudFileInfo::deleteFile room_files delete return " << code;
        if (code == 200)
            Q_EMIT fileDeleted();
    });
}

void HxCloudFileInfo::updateProtected(bool yes)
{
    Q_D(HxCloudFileInfo);
    if (!HxCloudFileInfoPrivate::isSafeFileId(d->fileId)) {
        qCDebug(lcCloudFileInfo) << "updateProtected refused id" << d->fileId;
        return;
    }
    HxWebReply *reply
        = HxWebService::instance()->httpPut(QStringLiteral("api/v1/room_files/") + d->fileId,
                                            QJsonObject {{QStringLiteral("private"), yes ? 1 : 0}});
    if (!reply)
        return;
    connect(reply, &HxWebReply::finished, this, [this, d, yes](int code) {
        if (code == 200)
            d->store(d->isProtected, yes, &HxCloudFileInfo::isProtectedChanged);
    });
}

void HxCloudFileInfo::downloadSourceFile(const QString &savePath)
{
    Q_D(HxCloudFileInfo);
    QString folder = savePath;
    if (folder.startsWith(QLatin1String("file:///")))
        folder = QUrl(folder).toLocalFile();
    // The name comes from the server: its last part only.
    const QString name = d->fileName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (!HxCloudFileInfoPrivate::isSafeFileName(name)) {
        qCDebug(lcCloudFileInfo) << "downloadSourceFile refused name" << d->fileName;
        setHasLocalFile(false);
        return;
    }
    d->filePath = QFileInfo(folder).isDir() ? folder + QLatin1Char('/') + name : folder;
    if (QDir(folder).entryList(QDir::Files | QDir::Hidden).contains(name)) {
        setHasLocalFile(true);
        Q_EMIT downloadSuccess();
        return;
    }
    QString object = d->ossPath;
    if (object.endsWith(QLatin1Char('/'))) {
        QString suffix;
        for (const char *s : {".pptx", ".ppt", ".docx", ".doc", ".pdf"}) {
            if (name.endsWith(QLatin1String(s), Qt::CaseInsensitive)) {
                suffix = QLatin1String(s);
                break;
            }
        }
        object += suffix.isEmpty() ? QString() : d->hash + d->fileNameHash + suffix;
    }
    HxOssReply *reply = HxOssService::instance()->downloadFile(object, folder + QLatin1Char('/') + name);
    connect(reply, &HxOssReply::downloadFinished, this, [this](int code) {
        qCDebug(lcCloudFileInfo) << "..download source file status code is:   " << code;
        if (code == 200) {
            Q_EMIT downloadSuccess();
            setHasLocalFile(true);
        } else {
            setHasLocalFile(false);
        }
    });
}

void HxCloudFileInfo::openLocalPath(const QString &path)
{
    if (path.isEmpty()) {
        qCDebug(lcCloudFileInfo) << "path is empty!!!   ";
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
        qCDebug(lcCloudFileInfo) << "open path failed!!!   ";
}

bool HxCloudFileInfo::localFileIsExist(const QString &path)
{
    if (path.isEmpty()) {
        qCDebug(lcCloudFileInfo) << "path is empty!!!   ";
        return false;
    }
    return QFileInfo::exists(path);
}

void HxCloudFileInfo::reloadCourseware()
{
    Q_D(HxCloudFileInfo);
    qCDebug(lcCloudFileInfo) << "the error status is:   " << d->status << d->errorStatus << d->existing;
    if (d->status != UploadFailed && d->status != DownloadFailed)
        return;
    setStatus(ReloadFile);
    switch (d->errorStatus) {
    case UploadFileFailed:
        return d->uploadSourceFileToOSS();
    case GetCoursewareInfoFailed:
        return d->requestDocInfo();
    case GetCoursewarFailed:
        return d->downloadDocZip();
    case UnzipFileFormatError:
    case UnzipFileNonExistent:
    case UnzipEXENonExistent:
    case UnzipFailed:
        return d->unzipDocZip();
    case UploadJsonFailed:
        return d->uploadPackedJson();
    case UploadImageFailed:
        return d->uploadImagesToOSS();
    case UploadHashFailed:
        return d->uploadInfoToHxService();
    case DownloadJsonFailed:
    case DownloadImageFailed:
    case DownloadHashFailed:
        // A server file starts its preparation from storage again.
        if (d->existing) {
            setStatus(Transferring);
            setLocalStatus(LocalTransferring);
            d->downloadJsonFileFromOSS();
        }
        return;
    }
}

void HxCloudFileInfo::unzipFileFinished(int exitCode)
{
    Q_D(HxCloudFileInfo);
    qCDebug(lcCloudFileInfo) << "unzip file exit code:  " << exitCode;
    if (exitCode == 0)
        return d->renameImages();
    QDir(d->extractFolder).removeRecursively();
    d->setError(UnzipFailed);
    d->setShowFailed();
}
