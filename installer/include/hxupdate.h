#pragma once

#include "hxutils.h"

#include <QObject>
#include <QScopedPointer>

class HxUpdatePrivate;

// Brings an installation up to date from the server's file-check list: the
// list, the changed archives, their unpacking, a complete new version folder
// beside the current one, its registration, then the application.
//
// Every step returns to the event loop before the next file, so the wizard
// stays responsive; only the unpacking of one archive runs on the global
// thread pool. The current installation is left untouched until the new
// folder is complete and registered, so a run that fails or is killed leaves
// it startable, and a rerun reuses the caches in download/ and temp/.
class HxUpdate : public QObject
{
    Q_OBJECT

public:
    explicit HxUpdate(QObject *parent = nullptr);
    ~HxUpdate() override;

    void setAppExecPath(const QString &path);
    void setTempPath(const QString &path);
    void setArgForApp(const QString &argument);
    void setSuspend(bool suspended);
    QString appExecPath() const;
    QString tempPath() const;
    QString argForApp() const;
    QString desktopLink() const;
    int percent() const;
    int status() const;
    // Why the run failed, once sig_updateFinished has said it did.
    HxUtils::FailureCause failureCause() const;

    void downFileCheckConfig();
    void setRegidit();
    // Starts the application from the new version folder, then quits.
    void invokeApp();

public Q_SLOTS:
    void slot_fileCheckConfigFinished(bool success, QString filePath);
    void slot_downLoadFinished(bool success, QString filePath);
    void slot_downLoadFile();
    void beginUnzipFils();
    void beginInstall();
    void beginCopyFiles();

Q_SIGNALS:
    void sig_updateFinished(bool success, HxUtils::ErrorCode error);
    void percentChanged(int percent);
    void statusChanged(HxUtils::Status status);
    // Seconds the running transfer has waited for the server; 0 when data
    // flows again.
    void waitingForServer(int seconds);

protected:
    void fetchSignature(const QString &listPath);
    void readFileLists(const QString &filePath);

    HxUpdate(HxUpdatePrivate &dd, QObject *parent);
    QScopedPointer<HxUpdatePrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxUpdate)
    Q_DISABLE_COPY(HxUpdate)
};
