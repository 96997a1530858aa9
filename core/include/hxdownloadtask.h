#pragma once

#include "mivonlivecore_export.h"

#include <QObject>
#include <QScopedPointer>

#include <memory>

class HxDownloadTaskPrivate;

// One download of HxDownloadManager. The URL is fetched unchanged, and the
// target file is replaced in one step once the whole body has arrived with
// 200; a failed, stalled or stopped download never touches it. A failed or
// stalled request is restarted from the beginning, up to 5 requests in all.
//
// finished(name, statusCode) comes once, then the task deletes itself:
//   200   saved; `name` is the target path, or the saved file's new path when
//         the server suggested a file name ("Content-Disposition"): the file
//         is then renamed to <base>-<n>.<extension> in the same folder, with
//         the first n from 1 that is free
//   408   the transfer stalled
//   other the HTTP status of the last failure, 0 without one
// stopDownload() ends the task without a signal; the caller then deletes it.
class MIVONLIVECORE_EXPORT HxDownloadTask : public QObject
{
    Q_OBJECT

public:
    explicit HxDownloadTask(QObject *parent = nullptr);
    ~HxDownloadTask() override;

    void stopDownload();

    // How long a request may go without an answer or a byte of the body,
    // counted from the moment it is sent (60000 ms), before it is restarted.
    int stallTimeout() const;
    void setStallTimeout(int msec);

Q_SIGNALS:
    void progress(const QString &value);
    void finished(const QString &name, int statusCode);

private:
    friend class HxDownloadManager;
    Q_DECLARE_PRIVATE(HxDownloadTask)
    QScopedPointer<HxDownloadTaskPrivate> d_ptr;
};
