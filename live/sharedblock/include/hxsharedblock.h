#pragma once

#include "hxsharedblock_export.h"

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
HXSHAREDBLOCK_EXPORT std::unique_ptr<QSharedMemory> HxCreateSharedBlock(const std::function<QString()> &newName,
                                                                    int size, QString *error = nullptr);

// Ends the block that this process made, whoever is still attached: it is
// marked for removal, so that it goes with the last attachment (no new one
// can find it), its key file is removed and `block` is detached. Without
// this Qt removes a block only when its last user detaches through Qt; a
// reader still attached while the maker ends, then killed, leaves it for
// good.
HXSHAREDBLOCK_EXPORT void HxReleaseSharedBlock(std::unique_ptr<QSharedMemory> block);
HXSHAREDBLOCK_EXPORT void HxReleaseSharedBlock(QSharedMemory *block);

// Removes the blocks (with their key files and lock semaphores) under names
// beginning with `namePrefix` that processes of this user left when they
// were killed: a block goes only when nobody is attached and its maker has
// ended. For the start of a program that makes such blocks. Returns how many
// were removed.
HXSHAREDBLOCK_EXPORT int HxReclaimSharedBlocks(const QString &namePrefix);
