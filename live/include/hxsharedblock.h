#pragma once

#include "mivonlive_export.h"

#include <QSharedMemory>
#include <QString>

#include <functional>
#include <memory>

// Makes a new shared-memory block of `size` bytes under a name from
// `newName`, asked again for another name when the one given is taken.
//
// Qt keys a block by ftok() of a file in the temporary folder, and ftok()
// keeps only 16 bits of the file's inode. A process that was killed leaves
// its block behind, keyed by an inode the file system hands out again once
// its file is gone: a new name then meets a key already taken. Qt removes
// its files again after such a failure, and the next file may get the same
// inode: the freed inodes are held by files of ours while another name is
// tried.
//
// Null when no block could be made; `error` then says why.
MIVONLIVE_EXPORT std::unique_ptr<QSharedMemory> HxCreateSharedBlock(const std::function<QString()> &newName,
                                                                    int size, QString *error = nullptr);
