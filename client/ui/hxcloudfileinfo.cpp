/*
 * Holds one file of the room's cloud disk and runs the operations on it: upload, preparation,
 * download, deletion and change of protection. Server records and records built from a local file
 * both pass through loadFromJson(), so a row is filled the same way whichever side made it. Upload
 * and preparation are handed to the courseware job; web and storage requests answer later, through
 * signals. An id with braces marks a file the server has not numbered yet, and deletion and
 * protection changes check the id before a request is sent.
 */
#include "hxcloudfileinfo.h"
#include "hxcloudfileinfo_p.h"

#include "hxactiveuser.h"
#include "hxcoursewarejob_p.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"

#include <hxossreply.h>
#include <hxossservice.h>
#include <hxwebreply.h>
#include <hxwebservice.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUuid>

Q_LOGGING_CATEGORY(lcCloudFileInfo, "Hx.CloudFileInfo")

HxCloudFileInfoPrivate::HxCloudFileInfoPrivate(HxCloudFileInfo *owner)
    : owner(owner)
    , job(new HxCoursewareJob(owner, this))
{
}

HxCloudFileInfoPrivate::~HxCloudFileInfoPrivate() = default;

// Works in the next smaller unit, so the remainder is in 1024ths and its tenth is close to
// hundredths. 1536 bytes give whole 1 and rest 512, shown as "1.51 KB"; a rest of 1023 would give
// 102 and is capped at 99. Below 1024 the bare number is returned without a unit.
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
    // Pads to five digits: "7" becomes "0000007", whose last five characters give "00007.png".
    return (QStringLiteral("000000") + number).right(5) + QStringLiteral(".png");
}

// Accepts a whole file name or a bare suffix, since only the ending is compared and no dot is
// required. Anything unrecognised gives 0.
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

// Reads the whole file through the hash, so the time taken grows with its size. Returns lower-case
// hex, or an empty string if the file can't be opened or read.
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

// Accepts a single path component only, so that joining it to a folder names an entry of that
// folder. The backslash is refused as well because it separates folders on Windows.
bool HxCloudFileInfoPrivate::isSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The id becomes part of a request path, so it has to be a number; an empty id and a temporary one
// in braces both fail.
bool HxCloudFileInfoPrivate::isSafeFileId(const QString &id)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(id).hasMatch();
}

void HxCloudFileInfoPrivate::trustConfiguredCa()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a missing variable or an unreadable file is not tried again for each
    // new info.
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
    // The extra certificates are added to the existing ones, so servers that were accepted before
    // still are. The default configuration applies to connections set up after this.
    config.setCaCertificates(config.caCertificates() + extra);
    QSslConfiguration::setDefaultConfiguration(config);
}

// Empty when there is no kernel; updateFileInfoToList() puts the result into the object path.
QString HxCloudFileInfoPrivate::roomId() const
{
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    return kernel ? kernel->readyInfo()->roomId() : QString();
}

// Assigns before it signals, so a slot that reads the getter sees the new value. An equal value
// gives no signal, which means a listener on statusChanged hears of real transitions only.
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
    // Unlike store(), this signals even when the path is the same as before.
    localPath = path;
    Q_EMIT owner->localPathChanged();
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

// The getter and the private field must share a name, because the macro uses it for both.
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

// The disk's preparation queue listens to this signal to learn when it can move on to the next
// file.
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
    // Unsigned on purpose: long names overflow, and quint32 wraps in a defined way, so a name
    // gives the same number each time. "ab" is 31 * 97 + 98 = 3105.
    quint32 h = 0;
    for (const QChar c : name)
        h = 31 * h + c.unicode();
    return QString::number(h);
}

// Content hash followed by name hash, in the order in which the disk joins the two values of a
// listed row to compare them.
QString HxCloudFileInfo::duplicateKey(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return HxCloudFileInfoPrivate::md5Of(path) + fileNameHashOf(QFileInfo(path).fileName());
}

void HxCloudFileInfo::loadFromJson(const QJsonObject &record)
{
    Q_D(HxCloudFileInfo);
    // Goes through QVariant so that a JSON number also becomes text; QJsonValue::toString() would
    // return an empty string for it.
    auto text
        = [&record](const char *key) { return record.value(QLatin1String(key)).toVariant().toString(); };
    // A temporary id gives way to the server's, however the id arrives.
    const QJsonValue id = record.value(QStringLiteral("id"));
    // Once a server id is set, later records can't change it. A numeric id is written as plain
    // integer digits, the form the disk uses for its keys.
    if ((d->fileId.isEmpty() || d->fileId.contains(QLatin1Char('{'))) && !id.isUndefined() && !id.isNull())
        d->fileId = id.isString() ? id.toString() : QString::number(id.toVariant().toLongLong());
    setOssPath(text("path"));
    // A record without "hash" keeps the known one, whereas other text fields missing from the
    // record are emptied.
    if (record.contains(QStringLiteral("hash")))
        setHash(text("hash"));
    QString nameHash = text("file_name_hash");
    // A record may lack the name hash, which the download path and the object name are built from;
    // it is then computed from the name.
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
    // "1536" becomes "1.51 KB", while text that already has a unit does not parse as a number and
    // stays as it is. A small size such as "512" comes out unchanged.
    if (isByteCount && bytes >= 0)
        size = HxCloudFileInfoPrivate::sizeText(bytes);
    d->store(d->fileSize, size, &HxCloudFileInfo::fileSizeChanged);
    d->store(d->fileType, text("type"), &HxCloudFileInfo::fileTypeChanged);
    d->store(d->modifier, text("nickname"), &HxCloudFileInfo::modifierChanged);
    d->store(d->modifyTime, text("time"), &HxCloudFileInfo::modifyTimeChanged);
    // Only the JSON number 1 counts as true; a boolean or a string reads as 0 here.
    d->store(d->isProtected, record.value(QStringLiteral("private")).toInt() == 1,
             &HxCloudFileInfo::isProtectedChanged);
    d->store(d->isCourseware, record.value(QStringLiteral("is_courseware")).toInt() == 1,
             &HxCloudFileInfo::isCoursewareChanged);
}

// Builds the record a server would send for this file, fills the row from it and starts the
// upload. The disk reads ossPath() right afterwards to index the row, so the path must be set when
// this returns.
void HxCloudFileInfo::updateFileInfoToList(const QString &localPath)
{
    Q_D(HxCloudFileInfo);
    qCDebug(lcCloudFileInfo) << Q_FUNC_INFO << localPath;
    const QFileInfo file(localPath);
    const QString md5 = HxCloudFileInfoPrivate::md5Of(localPath);
    const QString nameHash = fileNameHashOf(file.fileName());
    // Name and content determine the object name, so the same file in the same room gives the same
    // path again. downloadSourceFile() rebuilds this name from the two hashes.
    const QString objectName = md5 + nameHash + QLatin1Char('.') + file.suffix();
    // One arg() call with all five values replaces them together, so a percent sign inside a value
    // is not taken for a placeholder.
    const QString object = QStringLiteral("%1/%2/%3/%4/%5")
                               .arg(QStringLiteral("documents"), d->roomId(), md5, nameHash, objectName);
    d->filePath = file.absoluteFilePath();
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    QJsonObject record {{QStringLiteral("nickname"), kernel ? kernel->activeUser()->nickName() : QString()},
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
    // Set before the row joins the list, so the preparation queue, which looks for Ready, passes
    // over a file still being uploaded.
    setStatus(Transferring);
    setLocalStatus(LocalTransferring);
    loadFromJson(record);
    // The row has already taken the readable size; what is uploaded carries the exact byte count.
    record.insert(QStringLiteral("files_size"), QString::number(file.size()));
    d->job->startUpload(record);
}

// The caller's queue waits for a status other than Ready and Transferring, so the job has to reach
// one for the next file to get its turn.
void HxCloudFileInfo::prepareCourseware()
{
    d_func()->job->prepare();
}

void HxCloudFileInfo::deleteFile()
{
    Q_D(HxCloudFileInfo);
    qCDebug(lcCloudFileInfo) << "deleteFile file id is: " << d->fileId << d->fileId.isEmpty();
    // Without a server id there is nothing to delete remotely, so the row is released at once
    // through the same signal.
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
        // The row goes away only after the server confirms; with another code it stays and
        // deletion can be tried again.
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
        // The property changes only once the server has accepted the value, so a refused request
        // leaves it as it was.
        if (code == 200)
            d->store(d->isProtected, yes, &HxCloudFileInfo::isProtectedChanged);
    });
}

void HxCloudFileInfo::downloadSourceFile(const QString &savePath)
{
    Q_D(HxCloudFileInfo);
    QString folder = savePath;
    // QML hands over folders as file URLs; a plain path is used as it stands.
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
    // A file of that name in the folder counts as downloaded, whatever its content, and no request
    // is made.
    if (QDir(folder).entryList(QDir::Files | QDir::Hidden).contains(name)) {
        setHasLocalFile(true);
        Q_EMIT downloadSuccess();
        return;
    }
    QString object = d->ossPath;
    // A path ending in a slash names a folder, so the object name is added as
    // updateFileInfoToList() forms it: content hash, name hash, suffix.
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
    // absolutePath() drops the last component, so the folder that holds the file is opened, not
    // the file itself.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
        qCDebug(lcCloudFileInfo) << "open path failed!!!   ";
}

bool HxCloudFileInfo::localFileIsExist(const QString &path)
{
    if (path.isEmpty()) {
        qCDebug(lcCloudFileInfo) << "path is empty!!!   ";
        return false;
    }
    // A folder at this path counts as existing too.
    return QFileInfo::exists(path);
}

void HxCloudFileInfo::reloadCourseware()
{
    d_func()->job->retry();
}

void HxCloudFileInfo::unzipFileFinished(int exitCode)
{
    d_func()->job->unzipFinished(exitCode);
}
