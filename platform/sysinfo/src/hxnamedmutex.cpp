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

HxNamedMutex::~HxNamedMutex()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool HxNamedMutex::tryLock()
{
    if (m_fd >= 0)
        return true;
    if (m_fileName.isEmpty())
        return false;
    const int fd = open(QFile::encodeName(m_fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
