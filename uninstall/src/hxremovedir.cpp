/*
 * Deletes a tree through open folder descriptors, so that each step names an entry relative to the
 * folder it was found in. run() opens the top once and passes it to du(), which fills the totals,
 * and then to removeEntries(), which calls removeEntry() for each name and is called back by it
 * for subfolders. The totals are therefore complete before the first progress signal. Path strings
 * below the top serve the log lines only.
 */
#include "hxremovedir.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder opened by name relative to its parent, never through a link.
class FolderHandle
{
public:
    FolderHandle(int parent, const char *name)
        : m_fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The names in a folder without "." and "..", read before anything in it is
// deleted so that the deletions cannot disturb the listing.
QList<QByteArray> entryNames(int folder)
{
    QList<QByteArray> names;
    // A descriptor of its own: a dup() would share the reading position.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        // fdopendir() takes over the descriptor and closedir() closes it; only when it fails is
        // closing left to this code.
        if (listing >= 0)
            ::close(listing);
        // A folder that cannot be listed looks empty here; if it does hold something, removing it
        // fails later and it stays.
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

QString childPath(const QString &path, const QByteArray &name)
{
    return path + QLatin1Char('/') + QFile::decodeName(name);
}

bool exists(const QString &path)
{
    struct stat info;
    // lstat() looks at the link itself, so a dangling link still counts as present.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

HxRemoveDir::HxRemoveDir(QObject *parent)
    : QObject(parent)
{
}

HxRemoveDir::~HxRemoveDir()
{
    qDebug() << Q_FUNC_INFO << " HxRemoveDir::~HxRemoveDir() ";
}

void HxRemoveDir::setPath(const QString &path)
{
    m_path = path;
    // With a slash at the end the system would follow a link despite O_NOFOLLOW. A lone "/" is
    // kept.
    while (m_path.size() > 1 && m_path.endsWith(QLatin1Char('/')))
        m_path.chop(1);
}

void HxRemoveDir::run()
{
    qDebug() << Q_FUNC_INFO << m_path;
    const QByteArray top = QFile::encodeName(m_path);
    {
        FolderHandle folder(AT_FDCWD, top.constData());
        qDebug() << "enter  HxRemoveDir::du " << m_path;
        if (folder.isOpen())
            du(folder.fd(), m_path);
        else
            qDebug() << "dir exist false return";
        qDebug() << Q_FUNC_INFO << "size " << m_totalSize;
        if (folder.isOpen()) {
            removeEntries(folder.fd(), m_path);
        } else {
            qDebug() << "HxRemoveDir::removeDir dir.exists() return false " << m_path;
        }
    }
    // The folder itself, once it is empty; a link in its place stays.
    ::rmdir(top.constData());
    // Counted even if rmdir() failed, so a tree of 3 entries ends with a totalCount of 3 and an
    // rmCount of 4.
    ++m_rmCount;
    // The disk decides, not the result of rmdir(): a folder that was never there counts as gone.
    const bool gone = !exists(m_path);
    if (!gone)
        qDebug() << "HxRemoveDir::run left behind " << m_path;
    emit rmFinished(gone);
    qDebug() << "run finished";
}

void HxRemoveDir::du(int folder, const QString &path)
{
    for (const QByteArray &name : entryNames(folder)) {
        struct stat info;
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ++m_totalCount;
        if (S_ISDIR(info.st_mode)) {
            const FolderHandle child(folder, name.constData());
            if (child.isOpen())
                du(child.fd(), childPath(path, name));
        } else if (S_ISREG(info.st_mode)) {
            // Only regular files add bytes; links and other special entries add to the count
            // alone.
            m_totalSize += info.st_size;
        }
    }
}

void HxRemoveDir::removeEntries(int folder, const QString &path)
{
    for (const QByteArray &name : entryNames(folder)) {
        removeEntry(folder, path, name);
        emit progress(m_rmSize, m_totalSize);
    }
}

void HxRemoveDir::removeEntry(int folder, const QString &path, const QByteArray &name)
{
    struct stat info;
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        {
            // The inner block closes the child's descriptor before the folder itself is removed.
            const FolderHandle child(folder, name.constData());
            if (child.isOpen())
                removeEntries(child.fd(), childPath(path, name));
        }
        // A folder that still holds something stays, and so do its parents.
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
        ++m_rmCount;
        return;
    }
    // Added before the deletion is tried, so a 30-byte file that stays still moves the progress by
    // 30.
    if (S_ISREG(info.st_mode))
        m_rmSize += info.st_size;
    if (::unlinkat(folder, name.constData(), 0) != 0)
        qDebug() << childPath(path, name) << " remove fail: " << QString::fromLocal8Bit(std::strerror(errno));
    ++m_rmCount;
}
