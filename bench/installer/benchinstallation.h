/*
 * Builds a reproducible file tree and one zip per file inside a temporary directory, for
 * benchmarks to install from. A single call to make() on a fresh object does it all: it generates
 * and writes every plain file first, then packs each one, filling the path lists on the way. Those
 * paths stay valid only while the object lives, since its directory is deleted with it.
 */
#pragma once

#include "benchprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

// An installation as the update server describes it: 2,000 files of 1 to
// 64 KiB and two of 100 MiB, each also packed into a zip archive of its own.
// The bytes compress about as well as programs and libraries do (roughly
// half), so inflating them is real work.
struct BenchInstallation
{
    QTemporaryDir dir;
    // Small files come first, then the two large ones, so smallArchives[i] packs files[i] and
    // largeArchives[j] packs files[2000 + j].
    QStringList files;
    QStringList smallArchives;
    QStringList largeArchives;

    static QByteArray content(qint64 size, quint32 seed)
    {
        QByteArray bytes(int(size), 0);
        quint32 x = seed * 2654435761u + 1;
        for (char &c : bytes) {
            x = x * 1103515245u + 12345u;
            c = char("abcdefghijklmnopqrstuvwxyz0123456789\0\1\2\3\x10\x20\xff"[(x >> 16) % 45]);
        }
        return bytes;
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // The entry carries the bare file name, so the target directory is not recorded in the
    // archive.
    static bool pack(const QString &file, const QString &archive)
    {
        QDir().mkpath(QFileInfo(archive).path());
        QFile in(file);
        QuaZip zip(archive);
        if (!in.open(QIODevice::ReadOnly) || !zip.open(QuaZip::mdCreate))
            return false;
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(QFileInfo(file).fileName(), file)))
            return false;
        // Chunks of 1 MiB keep a 100 MiB file from being held in memory whole.
        while (!in.atEnd())
            out.write(in.read(1 << 20));
        out.close();
        // Closing writes the zip's central directory, so the entry must be closed before it and
        // the error read after it.
        zip.close();
        return zip.getZipError() == 0;
    }

    bool make()
    {
        const QString root = dir.filePath(QStringLiteral("install"));
        for (int i = 0; i < 2000; ++i) {
            // The 64-bit product is reduced to 0..64511 before 1024 is added: i = 0 gives 1024
            // bytes, i = 1 gives 1024 + 25009 = 26033.
            const qint64 size = 1024 + qint64(i) * 2654435761u % (63 * 1024);
            const QString path = QStringLiteral("%1/Windows/d%2/f%3.bin").arg(root).arg(i % 40).arg(i);
            if (!write(path, content(size, quint32(i))))
                return false;
            files << path;
        }
        for (int i = 0; i < 2; ++i) {
            const QString path = QStringLiteral("%1/Windows/big%2.bin").arg(root).arg(i);
            QByteArray block = content(1 << 20, quint32(7000 + i));
            // Opens without mkpath because the small files have already created the Windows
            // directory.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            for (int m = 0; m < 100; ++m) {
                block[m] = char(m); // no two mebibytes alike
                file.write(block);
            }
            files << path;
        }
        for (int i = 0; i < files.size(); ++i) {
            const QString archive = dir.filePath(QStringLiteral("download/%1.zip").arg(i));
            if (!pack(files.at(i), archive))
                return false;
            (i < 2000 ? smallArchives : largeArchives) << archive;
        }
        return true;
    }
};
