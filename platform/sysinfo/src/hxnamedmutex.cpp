#include "hxnamedmutex.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateFolder(const QByteArray &path)
{
    struct stat info
    {
    };
    if (lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

// The same folder the scheduler's runs live in.
QString runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && isPrivateFolder(xdg))
        return QFile::decodeName(xdg);
    const QByteArray tmp = qgetenv("TMPDIR");
    const QByteArray base
        = (tmp.isEmpty() ? QByteArray("/tmp") : tmp) + "/mivon-run-" + QByteArray::number(getuid());
    mkdir(base.constData(), 0700);
    return isPrivateFolder(base) ? QFile::decodeName(base) : QString();
}

} // namespace

HxNamedMutex::HxNamedMutex(const QString &name)
{
    const QString folder = runtimeFolder();
    if (!folder.isEmpty())
        m_fileName = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

// The holder removes the lock file before it lets go, so that no lock file
// outlives the run. A process that opened the file just before it went away
// may then win the lock of a file nobody else can find; it must find its own
// file still under the name before it counts as the holder.
HxNamedMutex::~HxNamedMutex()
{
    if (m_fd < 0)
        return;
    struct stat held
    {
    };
    struct stat named
    {
    };
    const QByteArray path = QFile::encodeName(m_fileName);
    if (fstat(m_fd, &held) == 0 && stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino)
        unlink(path.constData());
    close(m_fd);
}

bool HxNamedMutex::tryLock()
{
    if (m_fd >= 0)
        return true;
    if (m_fileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(m_fileName);
    // A file removed between our open and our lock was let go by its
    // holder: open the name again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (fstat(fd, &held) == 0 && stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_fd = fd;
            return true;
        }
        close(fd);
    }
    return false;
}
