#include "hxsharedblock.h"

#include <QDir>
#include <QTemporaryFile>

#include <vector>

namespace {

constexpr int NameAttempts = 4;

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
        refused.push_back(std::move(block));
        auto hold = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/hxblock-XXXXXX"));
        if (hold->open())
            heldInodes.push_back(std::move(hold));
    }
    if (error)
        *error = lastError;
    return nullptr;
}
