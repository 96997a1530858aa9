/*
 * Unpacks a zip archive entry by entry, giving a file its final name only after its checks have
 * passed. run() counts the progress total if there is none yet, then unpack() walks the archive,
 * vets each entry's name and kind, and hands plain files to unpackFile(), which streams them
 * through a side file. Errors travel as strings: an empty one means success, and the first other
 * one ends the walk and goes out in sigFinished. Files renamed before that stay in place. The
 * members have no lock, so set them before start().
 */
#include "hxextractitem.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QThreadPool>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

const quint32 kDosDirectory = 0x10;
const quint32 kUnixTypeMask = 0170000;
const quint32 kUnixDirectory = 0040000;
const qulonglong kPercentStep = 1024 * 1024;

// Archives mark folders in different ways, so one sign is enough. With externalAttr 0x41ED0010
// both attribute tests hold: 0x10 is set, and the high half is 040755, whose type bits are 040000.
bool isDirectoryEntry(const QuaZipFileInfo64 &info)
{
    const quint32 unixMode = info.externalAttr >> 16;
    return (info.externalAttr & kDosDirectory) || (unixMode & kUnixTypeMask) == kUnixDirectory
        || info.name.endsWith(QLatin1Char('/'));
}

const quint32 kUnixRegular = 0100000;

// A folder or a plain file; a link, a device or a pipe is neither.
bool isPlainFile(const QuaZipFileInfo64 &info)
{
    // Type 0 means that no Unix file type was recorded and counts as a plain file. A symbolic link
    // with mode 0120777 leaves 0120000 and is refused.
    const quint32 type = (info.externalAttr >> 16) & kUnixTypeMask;
    return type == 0 || type == kUnixRegular;
}

// The path the entry is written to, or empty when its name is absolute, has
// a drive letter or leaves the out folder once cleaned.
QString safeTarget(const QString &outPath, const QString &entryName)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Done first, so that the checks below see "..\x" as a climb too.
    const QString name = QString(entryName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        return QString();
    // Cleaning resolves inner dots: "a/../b" becomes "b" and passes, "a/../../b" becomes "../b"
    // and is refused. A name such as "..b" is an ordinary one. An entry "./" cleans to "." and is
    // refused as well.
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
    // Nobody else may write into the installation, nor is anything set-id;
    // the owner can always read what is copied on.
    quint32 mode = (info.externalAttr >> 16) & 0777;
    if (mode == 0)
        return {};
    // For example, 0777 becomes 0755, 0666 becomes 0644 and 0111 becomes 0511.
    mode = (mode & 0755) | 0400;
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
    // The pool owns the item once it is started: create it with new and do not touch it after
    // start().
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

void HxExtractItem::expectFile(const QString &name, qint64 size, const QString &md5)
{
    // The key is normalised just as unpack() normalises entry names, so "bin\app" in the list
    // matches "bin/app" in the archive. Naming a file twice keeps the later values.
    m_expected.insert(QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))),
                      Expected {size, md5.toLower()});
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
        // The sum of the declared sizes serves the progress signals only, so an entry that cannot
        // be read is merely left out here; unpack() fails on it.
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
    // Bytes written but not yet signalled; unpackFile() brings it back to 0 at the end of each
    // file that succeeds.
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
        // Folders are taken out before the plain-file check, which would refuse their type. They
        // need not be in the expected list.
        if (isDirectoryEntry(info)) {
            if (!QDir(target).exists())
                QDir().mkpath(target);
            continue;
        }
        if (!isPlainFile(info)) {
            qDebug() << "HxExtractItem::run refused entry" << info.name << " : not a plain file";
            return QStringLiteral("zip entry is not a plain file");
        }
        const QString name = QDir::cleanPath(QString(info.name).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (!m_expected.isEmpty() && !m_expected.contains(name)) {
            qDebug() << "HxExtractItem::run refused entry" << info.name << " : not in the file list";
            return QStringLiteral("zip entry not in the file list");
        }
        QDir().mkpath(QFileInfo(target).path());
        const QString error = unpackFile(zip, info, name, target, pending);
        if (!error.isEmpty())
            return error;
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

// Writes one entry beside its target and renames it into place once it is
// whole and as expected; on any failure the side file goes.
QString HxExtractItem::unpackFile(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &name,
                                  const QString &target, qulonglong &pending)
{
    const auto expected = m_expected.constFind(name);
    const bool checked = expected != m_expected.cend();
    // The entry's own word bounds what is written, and the list's word when
    // there is one: a lying archive cannot fill the disk.
    qint64 limit = qint64(qMin<quint64>(info.uncompressedSize, quint64(std::numeric_limits<qint64>::max())));
    if (checked)
        limit = qMin(limit, expected->size);
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return QStringLiteral("zip entry read fail");
    const QString part = target + QStringLiteral(".hxpart");
    // A run that was killed may have left its side file, and NewOnly would fail on it.
    QFile::remove(part);
    QFile out(part);
    // NewOnly: a link left at the side file's name is not followed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qDebug() << target << "  open fail " << out.errorString();
        return QStringLiteral("create file fail");
    }
    QString error;
    QCryptographicHash md5(QCryptographicHash::Md5);
    std::vector<char> buffer(64 * 1024);
    qint64 written = 0;
    qint64 n;
    while ((n = entry.read(buffer.data(), qint64(buffer.size()))) > 0) {
        // Tested before the write, so the side file never exceeds the limit. With a limit of
        // 100000, chunks of 65536 and 34464 pass, and one further byte ends the loop.
        if (written + n > limit) {
            qDebug() << target << "  larger than declared: more than " << limit << " bytes";
            error = QStringLiteral("zip entry larger than declared");
            break;
        }
        if (out.write(buffer.data(), n) != n) {
            qDebug() << target << "  write fail " << out.errorString();
            error = errno == ENOSPC ? QStringLiteral("disk full") : QStringLiteral("write file fail");
            break;
        }
        md5.addData(buffer.data(), int(n));
        written += n;
        pending += qulonglong(n);
        // Full chunks of 64 KiB reach the step after 16 reads: a 2.5 MiB file then signals twice
        // here and sends its last 512 KiB below.
        if (pending >= kPercentStep) {
            emit sigPercent(pending, m_totalUnzipSize);
            pending = 0;
        }
    }
    entry.close();
    // A read error or a CRC mismatch shows only here.
    if (error.isEmpty() && (n < 0 || entry.getZipError() != UNZ_OK)) {
        qDebug() << target << "  unzip fail " << entry.getZipError();
        error = QStringLiteral("zip entry read fail");
    }
    // Only a file that is too short can fail here, as the limit has already stopped a longer one:
    // say 3000 bytes against 4000 in the list.
    if (error.isEmpty() && checked && written != expected->size) {
        qDebug() << target << "  size " << written << " , the list says " << expected->size;
        error = QStringLiteral("zip entry size not equal");
    }
    if (error.isEmpty() && checked && QString::fromLatin1(md5.result().toHex()) != expected->md5) {
        qDebug() << target << "  md5 not equal";
        error = QStringLiteral("zip entry md5 not equal");
    }
    // QFile buffers writes, so a full disk may show only now, and it must be known before the
    // rename.
    if (error.isEmpty() && !out.flush()) {
        qDebug() << target << "  write fail " << out.errorString();
        error = errno == ENOSPC ? QStringLiteral("disk full") : QStringLiteral("write file fail");
    }
    if (error.isEmpty()) {
        // Set before the rename, so the file never takes its target's name with other rights. An
        // archive without a Unix mode yields no flags, and the default rights stay.
        const QFileDevice::Permissions permissions = unixPermissions(info);
        if (permissions)
            out.setPermissions(permissions);
    }
    out.close();
    // rename(2) replaces an existing target in one step, where QFile::rename would refuse. Both
    // names lie in the same folder, so nothing has to be copied.
    if (error.isEmpty()
        && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        qDebug() << target << "  rename fail " << qt_error_string(errno);
        error = QStringLiteral("write file fail");
    }
    if (!error.isEmpty()) {
        QFile::remove(part);
        return error;
    }
    // Sends the remainder even when it is below the step, so that the signals add up to the bytes
    // written; an empty file sends none.
    if (pending > 0) {
        emit sigPercent(pending, m_totalUnzipSize);
        pending = 0;
    }
    return QString();
}
