#pragma once

#include "mivonlivecore_export.h"

#include <QObject>
#include <QScopedPointer>

#include <memory>

class HxOssReplyPrivate;

// One object-storage transfer made by HxOssService: a download, or an upload
// followed by a HEAD check of the object. It signs its requests, restarts a
// failed or stalled request (up to 5 requests; a HEAD check up to 6, 500 ms
// apart), emits exactly one of uploadFinished() and downloadFinished(), and
// then deletes itself; callers never delete it.
//
// The status is the HTTP status of the last request, 0 when it had none (or
// when the answer broke off), 408 when a request stalled through all
// retries. An upload streams the file from disk; it reports the status of its
// HEAD check after a successful PUT, and otherwise the PUT's own failure (0 at
// once for a local file that is missing or cannot be read), so 200 means the
// object now holds the file. A download replaces the target file only when it
// completed with 200.
class MIVONLIVECORE_EXPORT HxOssReply : public QObject
{
    Q_OBJECT

public:
    explicit HxOssReply(QObject *parent = nullptr);
    ~HxOssReply() override;

    // The local file path.
    QString fileName() const;
    // The object's name in the bucket, or a full "http..." URL.
    QString objectName() const;
    // Where uploads and HEAD checks go: the object name when it is a full
    // URL, else http://<bucket>.<endpoint>/<object name>, each segment of
    // the name percent-encoded ("a b#1.png" is "a%20b%231.png"), so that the
    // storage holds the object under the name as given.
    QString objectUrl() const;
    // Where downloads go: through the domain name when one is set, else
    // objectUrl().
    QString downloadObjectUrl() const;

    // Off by default. Set right after receiving the reply, before control
    // returns to the event loop, to get progress() as a whole percentage.
    bool isProgressEnabled() const;
    void setProgressEnabled(bool enabled);
    // How long a request may go without an answer, a byte of the body or
    // (uploads) a byte sent, counted from the moment it is sent (60000 ms),
    // before it is restarted.
    int stallTimeout() const;
    void setStallTimeout(int msec);

Q_SIGNALS:
    void progress(const QString &value);
    void uploadFinished(int statusCode);
    void downloadFinished(int statusCode);

private:
    friend class HxOssService;
    Q_DECLARE_PRIVATE(HxOssReply)
    QScopedPointer<HxOssReplyPrivate> d_ptr;
};
