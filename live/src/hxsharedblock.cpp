#include "hxsharedblock.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <cerrno>
#include <vector>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>

Q_LOGGING_CATEGORY(lcSharedBlock, "Hx.SharedBlock")

namespace {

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
    if (kill(status.shm_cpid, 0) == 0 || errno != ESRCH)
        return false;
    if (shmctl(id, IPC_RMID, nullptr) == -1)
        return false;
    qCInfo(lcSharedBlock, "removed block 0x%x left by ended process %d", unsigned(key), int(status.shm_cpid));
    return true;
}

} // namespace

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
