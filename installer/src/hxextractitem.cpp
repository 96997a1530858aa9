#include "hxextractitem.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QThreadPool>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <memory>
#include <vector>

namespace {

const quint32 kDosDirectory = 0x10;
const quint32 kUnixTypeMask = 0170000;
const quint32 kUnixDirectory = 0040000;
const qulonglong kPercentStep = 1024 * 1024;

bool isDirectoryEntry(const QuaZipFileInfo64 &info)
{
    const quint32 unixMode = info.externalAttr >> 16;
    return (info.externalAttr & kDosDirectory) || (unixMode & kUnixTypeMask) == kUnixDirectory
        || info.name.endsWith(QLatin1Char('/'));
}

// The path the entry is written to, or empty when its name is absolute, has
// a drive letter or leaves the out folder once cleaned.
QString safeTarget(const QString &outPath, const QString &entryName)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QString name = QString(entryName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        return QString();
    const QString cleaned = QDir::cleanPath(name);
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"))
        || cleaned == QLatin1String("."))
        return QString();
    const QString root = QString(outPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return root + cleaned;
}

// The mode an archive made on Unix records in the high half of the external
// attributes; none (0) for archives from elsewhere.
QFileDevice::Permissions unixPermissions(const QuaZipFileInfo64 &info)
{
    const quint32 mode = (info.externalAttr >> 16) & 0777;
    if (mode == 0)
        return {};
    QFileDevice::Permissions p;
    const struct
    {
        quint32 bit;
        QFileDevice::Permissions perms;
    } bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {0040, QFileDevice::ReadGroup},
        {0020, QFileDevice::WriteGroup},
        {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther},
        {0002, QFileDevice::WriteOther},
        {0001, QFileDevice::ExeOther},
    };
    for (const auto &b : bits) {
        if (mode & b.bit)
            p |= b.perms;
    }
    return p;
}

} // namespace

HxExtractItem::HxExtractItem(QObject *parent)
    : QObject(parent)
{
    setAutoDelete(true);
}

HxExtractItem::~HxExtractItem() = default;

void HxExtractItem::setZipFile(const QString &path)
{
    if (path != m_zipFile)
        m_zipFile = path;
}

void HxExtractItem::setOutPath(const QString &path)
{
    QString out = path;
    if (!out.endsWith(QLatin1Char('/')) && !out.endsWith(QLatin1Char('\\')))
        out.append(QLatin1Char('/'));
    if (out != m_outPath)
        m_outPath = out;
}

void HxExtractItem::start(const QString &zipFile, const QString &outPath)
{
    if (!zipFile.isEmpty())
        setZipFile(zipFile);
    if (!outPath.isEmpty())
        setOutPath(outPath);
    QThreadPool::globalInstance()->start(this, 0);
}

quint64 HxExtractItem::calcTotalUnzipSize(const QString &zipFile)
{
    if (!zipFile.isEmpty())
        setZipFile(zipFile);
    m_totalUnzipSize = 0;
    QuaZip zip(m_zipFile);
    if (!zip.open(QuaZip::mdUnzip)) {
        qDebug() << "archive open fail";
        return 0;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (zip.getCurrentFileInfo(&info))
            m_totalUnzipSize += info.uncompressedSize;
    }
    zip.close();
    return m_totalUnzipSize;
}

void HxExtractItem::run()
{
    if (m_zipFile.isEmpty() || m_outPath.isEmpty()) {
        emit sigFinished(false, QStringLiteral("zip file or outpath is empty"));
        return;
    }
    if (m_totalUnzipSize == 0)
        calcTotalUnzipSize(m_zipFile);
    const QString error = unpack();
    emit sigFinished(error.isEmpty(), error);
}

// Empty on success, else the message for sigFinished.
QString HxExtractItem::unpack()
{
    QuaZip zip(m_zipFile);
    // Names without the UTF-8 flag: ours are written as UTF-8 too.
    zip.setFileNameCodec(QTextCodec::codecForName("UTF-8"));
    if (!zip.open(QuaZip::mdUnzip)) {
        qDebug() << "11archive open fail";
        return QStringLiteral("zip file open fail");
    }
    std::vector<char> buffer(64 * 1024);
    qulonglong pending = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return QStringLiteral("zip entry read fail");
        const QString target = safeTarget(m_outPath, info.name);
        if (target.isEmpty()) {
            qDebug() << "HxExtractItem::run refused entry name" << info.name;
            return QStringLiteral("zip entry outside the out path");
        }
        if (isDirectoryEntry(info)) {
            if (!QDir(target).exists())
                QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).path());
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return QStringLiteral("zip entry read fail");
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qDebug() << target << "  open fail " << out.errorString();
            return QStringLiteral("create file fail");
        }
        qint64 n;
        while ((n = entry.read(buffer.data(), qint64(buffer.size()))) > 0) {
            if (out.write(buffer.data(), n) != n) {
                qDebug() << target << "  write fail " << out.errorString();
                return QStringLiteral("write file fail");
            }
            pending += qulonglong(n);
            if (pending >= kPercentStep) {
                emit sigPercent(pending, m_totalUnzipSize);
                pending = 0;
            }
        }
        entry.close();
        // A read error or a CRC mismatch shows only here.
        if (n < 0 || entry.getZipError() != UNZ_OK) {
            qDebug() << target << "  unzip fail " << entry.getZipError();
            return QStringLiteral("zip entry read fail");
        }
        if (pending > 0) {
            emit sigPercent(pending, m_totalUnzipSize);
            pending = 0;
        }
        const QFileDevice::Permissions permissions = unixPermissions(info);
        if (permissions)
            out.setPermissions(permissions);
        out.close();
    }
    // The end of the list is not an error; a broken directory is.
    const int error = zip.getZipError();
    zip.close();
    if (error != UNZ_OK && error != UNZ_END_OF_LIST_OF_FILE) {
        qDebug() << m_zipFile << "  read fail " << error;
        return QStringLiteral("zip file read fail");
    }
    return QString();
}
