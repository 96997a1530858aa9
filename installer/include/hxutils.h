#pragma once

#include <QObject>
#include <QString>

// The installer's file operations (digest, copy unless identical, folder
// trees) and the update's status and error codes. Stateless; every function
// runs on the calling thread.
class HxUtils
{
    Q_GADGET

public:
    enum Status { CheckConfig = 1, Downloading = 2, Unzipping = 3, Installing = 4 };
    Q_ENUM(Status)
    enum ErrorCode { NoError = 0, FileListError = 1, DownloadError = 2, ExtractError = 3, InstallError = 4 };
    Q_ENUM(ErrorCode)
    // Why a run failed, in the words the result page gives the user; only
    // the causes of the network's making can a new download mend.
    enum FailureCause {
        UnknownCause = 0,
        NoConnection, // the server cannot be reached at all
        ConnectionLost, // it went away in the middle of a transfer
        ServerNotAnswering, // it stopped sending, or answered with a server error
        ServerFileMissing, // the file is not on the server
        ServerFileDamaged, // the file on the server is not what the list says
        UntrustedServer, // the bucket is not https or its list is not signed
        DiskFull,
        WriteFailed,
    };
    Q_ENUM(FailureCause)
    static bool isTransient(FailureCause cause)
    {
        return cause == NoConnection || cause == ConnectionLost || cause == ServerNotAnswering
            || cause == ServerFileMissing;
    }

    // Lower-case hexadecimal MD5 of the file's bytes as long as it was when
    // opened; empty when it cannot be opened.
    static QString fileMd5(const QString &path);
    // Copies unless the target already holds the same bytes; the copy keeps
    // the source's permissions (the execute bits of a program).
    static bool copyFile(const QString &source, const QString &target);
    // The same, for a file whose digest is known: a target that already has
    // it is kept, and a copy whose bytes do not have it never takes the
    // target's name.
    static bool copyFile(const QString &source, const QString &target, const QString &expectedMd5);
    // Whether the last copyFile() of this thread failed for want of space.
    static bool lastCopyRanOutOfSpace();
    // Creates the folder and its missing parents; "\\" counts as "/".
    static QString mkMutiDir(const QString &path);
    // Deletes a folder tree; symbolic links are unlinked, never followed.
    static bool removeDir(const QString &path);
};
