#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

#include "hxutils.h"

class HxWebRequestPrivate;
class QNetworkAccessManager;

// Downloads one URL into one file with a GET, gives up when no data has come
// for a whole watchdog interval (30 s), follows one http or https redirect
// (a relative one is resolved against the old URL), optionally checks the
// MD5 of the result, and reports with exactly one sig_downloadFinished, after
// which it deletes itself. Everything runs on the creating thread.
class HxWebRequest : public QObject
{
    Q_OBJECT

public:
    explicit HxWebRequest(QObject *parent = nullptr);
    ~HxWebRequest() override;

    void downLoadFile(const QString &url, const QString &savePath, const QString &md5, bool checkMd5);

    // The watchdog interval; for tests that cannot wait 30 s. Set it before
    // downLoadFile().
    void setTimeout(int milliseconds);
    int timeout() const;
    // Why the request failed; UnknownCause until it has.
    HxUtils::FailureCause failureCause() const;
    // Seconds without data after which sig_waiting starts (5).
    void setWaitingNotice(int seconds);
    // A manager the caller keeps (on this thread) for a run of requests, so
    // that they reuse its open connections to the server instead of each
    // making a new one (and a new TLS handshake). Without one, each request
    // makes its own. Set it before downLoadFile().
    void setNetworkAccessManager(QNetworkAccessManager *manager);

public Q_SLOTS:
    void slot_downLoadFile();
    void slot_checkProcess();

Q_SIGNALS:
    void sig_downloadFinished(bool success, QString fileName);
    // The size of each chunk written, not a running total.
    void sig_downloadedSize(qlonglong size);
    // Once a second while no data has come for the notice time, with the
    // seconds waited; 0 when data flows again.
    void sig_waiting(int seconds);

protected:
    HxWebRequest(HxWebRequestPrivate &dd, QObject *parent);
    QScopedPointer<HxWebRequestPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxWebRequest)
    Q_DISABLE_COPY(HxWebRequest)
};
