#include "hxsharedblock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSharedBlock, "Hx.SharedBlock")

namespace {

// semctl's fourth argument, which the C library leaves to its callers.
union semun_compat
{
    int val;
    semid_ds *buf;
    unsigned short *array;
};

constexpr int NameAttempts = 6;
// The file system gives a new file the lowest free inode of its group, and
// the inode just freed need not be the lowest: a file of ours holding one
// inode may take a lower one and leave the taken key to the next try. A run
// of inodes is held instead.
constexpr int InodesHeldPerRefusal = 16;

// The block on the key of `keyFile` (none when the file is gone), when a
// process that has ended left it there with nobody attached: removed, so
// that the key is free again. A block someone still uses, or whose maker
// still runs, stays.
bool removeLeftBlock(const QString &keyFile)
{
    const key_t key = ftok(QFile::encodeName(keyFile).constData(), 'Q');
    if (key == -1)
        return false;
    const int id = shmget(key, 0, 0);
    shmid_ds status {};
    if (id == -1 || shmctl(id, IPC_STAT, &status) == -1 || status.shm_nattch != 0)
        return false;
    // Another user's block is never ours to end (root could).
    if (status.shm_perm.uid != getuid())
        return false;
    if (kill(status.shm_cpid, 0) == 0 || errno != ESRCH)
        return false;
    if (shmctl(id, IPC_RMID, nullptr) == -1)
        return false;
    qCInfo(lcSharedBlock, "removed block 0x%x left by ended process %d", unsigned(key), int(status.shm_cpid));
    return true;
}

// Qt's files in the temporary folder: one keys the block, one its lock
// semaphore; both are named from the block's name with this tail in common.
const char BlockFilePrefix[] = "qipc_sharedmemory_";
const char LockFilePrefix[] = "qipc_systemsem_";

// Qt keeps only the letters of a name in its file names.
QString lettersOf(const QString &name)
{
    QString letters;
    for (const QChar ch : name) {
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')))
            letters += ch;
    }
    return letters;
}

void removeLockOf(const QString &blockFile)
{
    const QFileInfo info(blockFile);
    const QString lockFile = info.dir().filePath(QLatin1String(LockFilePrefix)
                                                 + info.fileName().mid(int(strlen(BlockFilePrefix))));
    const key_t key = ftok(QFile::encodeName(lockFile).constData(), 'Q');
    if (key != -1) {
        const int id = semget(key, 0, 0);
        semid_ds status {};
        semun_compat arg {};
        arg.buf = &status;
        if (id != -1 && semctl(id, 0, IPC_STAT, arg) == 0 && status.sem_perm.uid == getuid())
            semctl(id, 0, IPC_RMID);
    }
    QFile::remove(lockFile);
}

} // namespace

void HxReleaseSharedBlock(std::unique_ptr<QSharedMemory> block)
{
    HxReleaseSharedBlock(block.get());
}

void HxReleaseSharedBlock(QSharedMemory *block)
{
    if (!block || !block->isAttached())
        return;
    const QByteArray keyFile = QFile::encodeName(block->nativeKey());
    const key_t key = ftok(keyFile.constData(), 'Q');
    const int id = key == -1 ? -1 : shmget(key, 0, 0);
    shmid_ds status {};
    // Only the block this process made; one of the same key made by another
    // process (a stale key file) stays.
    if (id != -1 && shmctl(id, IPC_STAT, &status) == 0 && status.shm_cpid == getpid()) {
        if (shmctl(id, IPC_RMID, nullptr) == 0 && status.shm_nattch > 1)
            qCInfo(lcSharedBlock, "block %s ends with its last reader (%d attached)",
                   qPrintable(block->key()), int(status.shm_nattch) - 1);
        unlink(keyFile.constData());
    }
    block->detach();
}

int HxReclaimSharedBlocks(const QString &namePrefix)
{
    const QString letters = lettersOf(namePrefix);
    if (letters.isEmpty())
        return 0;
    const QDir folder(QDir::tempPath());
    const QFileInfoList files = folder.entryInfoList(
        {QLatin1String(BlockFilePrefix) + letters + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden);
    int removed = 0;
    for (const QFileInfo &file : files) {
        if (file.ownerId() != getuid())
            continue;
        const QString path = file.absoluteFilePath();
        if (removeLeftBlock(path)) {
            ++removed;
        } else {
            const key_t key = ftok(QFile::encodeName(path).constData(), 'Q');
            // A file whose block has gone already; one made a moment ago
            // may be about to get its block.
            if (key == -1 || shmget(key, 0, 0) != -1
                || file.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
                continue;
        }
        QFile::remove(path);
        removeLockOf(path);
    }
    return removed;
}

std::unique_ptr<QSharedMemory> HxCreateSharedBlock(const std::function<QString()> &newName, int size,
                                                   QString *error)
{
    // Failed blocks are kept to the end as well: each holds the file of its
    // lock, whose inode would otherwise go to the next try.
    std::vector<std::unique_ptr<QSharedMemory>> refused;
    std::vector<std::unique_ptr<QTemporaryFile>> heldInodes;
    QString lastError;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        auto block = std::make_unique<QSharedMemory>(newName());
        if (block->create(size))
            return block;
        lastError = block->errorString();
        if (block->error() != QSharedMemory::AlreadyExists)
            break;
        if (removeLeftBlock(block->nativeKey())) {
            if (block->create(size))
                return block;
            lastError = block->errorString();
        }
        refused.push_back(std::move(block));
        for (int i = 0; i < InodesHeldPerRefusal; ++i) {
            auto hold
                = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/hxblock-XXXXXX"));
            if (hold->open())
                heldInodes.push_back(std::move(hold));
        }
    }
    if (error)
        *error = lastError;
    return nullptr;
}
