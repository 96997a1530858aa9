/*
 * Gives each user name a lasting random id, kept in a small file in the temporary folder.
 * readOrCreate() returns the id already stored, or makes a UUID and writes it; an empty string
 * means that neither worked.
 */
#include "hxofflineplayer_p.h"

#include "mvstandardpaths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcOfflinePlayer)

namespace {

QByteArray readAll(int fd)
{
    QByteArray content;
    char buffer[256];
    // Retries interrupted reads and stops once past 4096 bytes, so at most 17 reads of 256, or
    // 4352 bytes, are kept.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        content.append(buffer, int(n));
        if (content.size() > 4096)
            break;
    }
    return content;
}

} // namespace

namespace HxUserIdFile {

QString pathFor(const QString &username)
{
    const QByteArray digest = QCryptographicHash::hash(username.toUtf8(), QCryptographicHash::Sha1);
    // The fixed seed 0 gives a user the same file name in each run.
    return QStringLiteral("%1/%2.userid").arg(MvStandardPaths::tempPath()).arg(qHash(digest, 0));
}

QString readOrCreate(const QString &username)
{
    const QByteArray path = QFile::encodeName(pathFor(username));
    // O_NOFOLLOW refuses a symbolic link at the path.
    int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const QString id = QString::fromLatin1(readAll(fd));
        ::close(fd);
        qCInfo(lcOfflinePlayer) << "Read UserId:" << id;
        return id;
    }
    // O_EXCL fails if anything already exists there, so nothing is overwritten; mode 0600 limits
    // access to the owner.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QByteArray id = QUuid::createUuid().toByteArray();
    if (fd < 0 || ::write(fd, id.constData(), size_t(id.size())) != id.size()) {
        if (fd >= 0)
            ::close(fd);
        qCInfo(lcOfflinePlayer) << "Failed UserId:" << QString::fromLocal8Bit(path);
        return QString();
    }
    ::close(fd);
    qCInfo(lcOfflinePlayer) << "Write UserId:" << QString::fromLatin1(id);
    return QString::fromLatin1(id);
}

} // namespace HxUserIdFile
