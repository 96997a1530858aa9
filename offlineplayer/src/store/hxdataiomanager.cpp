/*
 * Runs one export or import of the store's data at a time and reports on it through signals and a
 * status. A caller sets the folder with setSavePath(), then calls exportData() or importData(),
 * which announce the run and hand a worker to the global thread pool. The worker's closing signal
 * leads to end(), which clears the folder, settles the status and drops the worker. The worker
 * pointer doubles as the busy flag: while it is set, a further run is refused.
 */
#include "hxdataiomanager.h"

#include "hxaccountmanager.h"
#include "hxdataiothread_p.h"
#include "hxofflineplayer.h"
#include "hxsettingsinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

class HxDataIOManagerPrivate
{
public:
    explicit HxDataIOManagerPrivate(HxDataIOManager *q)
        : q_ptr(q)
    {
    }

    void setStatus(HxDataIOManager::IOStatus status);
    bool exportFolderIsUsable(const QString &folder);
    void start(bool isImport);
    void end(void (HxDataIOManager::*signal)(), HxDataIOManager::IOStatus status);

    HxDataIOManager *const q_ptr;
    QString currentPath;
    QString savePath;
    HxDataIOManager::IOStatus ioStatus = HxDataIOManager::Ready;
    HxDataIOThread *worker = nullptr;
};

void HxDataIOManagerPrivate::setStatus(HxDataIOManager::IOStatus status)
{
    if (ioStatus == status)
        return;
    ioStatus = status;
    Q_EMIT q_ptr->ioStatusChanged();
}

// The first check that fails emits its signal and settles the result, so a folder under the
// desktop is reported as such even when it is also missing or full.
bool HxDataIOManagerPrivate::exportFolderIsUsable(const QString &folder)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // An unknown desktop is skipped, since every string contains the empty one and each folder
    // would be refused.
    if (!desktop.isEmpty() && folder.contains(desktop))
        Q_EMIT q_ptr->pathCannotBeDesktop();
    else if (!QFileInfo(folder).isDir())
        Q_EMIT q_ptr->pathNotExist();
    else if (QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() > 0)
        Q_EMIT q_ptr->pathIsNotEmpty();
    else
        return true;
    return false;
}

void HxDataIOManagerPrivate::start(bool isImport)
{
    HxOfflinePlayer *kernel = HxOfflinePlayer::instance();
    const QString username = kernel ? kernel->accounts()->username() : QString();
    const QString downloads = kernel ? kernel->settings()->downloadPath() : QString();
    worker = new HxDataIOThread(savePath, isImport, username, downloads);
    HxDataIOManager *q = q_ptr;
    // The worker emits from a pool thread. With q as the context the lambdas are queued to q's
    // thread, so end() touches the private state there and not in the pool.
    QObject::connect(worker, &HxDataIOThread::exportFinished, q,
                     [this] { end(&HxDataIOManager::endExport, HxDataIOManager::Complete); });
    QObject::connect(worker, &HxDataIOThread::exportFailed, q,
                     [this] { end(nullptr, HxDataIOManager::Error); });
    QObject::connect(worker, &HxDataIOThread::importFinished, q,
                     [this] { end(&HxDataIOManager::endImport, HxDataIOManager::Complete); });
    QObject::connect(worker, &HxDataIOThread::importFileError, q,
                     [this] { end(&HxDataIOManager::importFileError, HxDataIOManager::Error); });
    QObject::connect(worker, &HxDataIOThread::accountMismatch, q,
                     [this] { end(&HxDataIOManager::accountMismatch, HxDataIOManager::Error); });
    QThreadPool::globalInstance()->start(worker);
}

void HxDataIOManagerPrivate::end(void (HxDataIOManager::*signal)(), HxDataIOManager::IOStatus status)
{
    savePath.clear();
    Q_EMIT q_ptr->savePathChanged();
    if (signal)
        Q_EMIT(q_ptr->*signal)();
    setStatus(status);
    // Cleared last, so a slot that answers the closing signal by directly starting another run is
    // turned away. The worker has switched off the pool's own deletion, hence deleteLater().
    if (worker) {
        worker->deleteLater();
        worker = nullptr;
    }
}

HxDataIOManager::HxDataIOManager(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDataIOManagerPrivate(this))
{
    d_ptr->currentPath = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
}

HxDataIOManager::~HxDataIOManager()
{
    Q_D(HxDataIOManager);
    // A run still going finishes first: the worker must not outlive nothing.
    if (d->worker) {
        // This waits for the whole global pool, not just this worker; after it, run() is certain
        // to have left the object.
        QThreadPool::globalInstance()->waitForDone();
        delete d->worker;
    }
}

QString HxDataIOManager::currentPath() const
{
    return d_func()->currentPath;
}

QString HxDataIOManager::savePath() const
{
    return d_func()->savePath;
}

HxDataIOManager::IOStatus HxDataIOManager::ioStatus() const
{
    return d_func()->ioStatus;
}

void HxDataIOManager::setSavePath(const QString &v, bool isExport)
{
    Q_D(HxDataIOManager);
    // Checked before the comparison below, so choosing the same export folder again tests it
    // afresh. A refused folder leaves the earlier path in place.
    if (isExport && !d->exportFolderIsUsable(v)) {
        d->setStatus(Error);
        return;
    }
    if (v == d->savePath)
        return;
    d->savePath = v;
    Q_EMIT savePathChanged();
}

void HxDataIOManager::setSavePath(const QString &v)
{
    setSavePath(v, false);
}

void HxDataIOManager::exportData()
{
    Q_D(HxDataIOManager);
    if (d->worker)
        return; // one run at a time
    Q_EMIT beginExport();
    d->setStatus(InTransmission);
    d->start(false);
}

void HxDataIOManager::importData()
{
    Q_D(HxDataIOManager);
    if (d->worker)
        return; // one run at a time
    Q_EMIT beginImport();
    d->setStatus(InTransmission);
    d->start(true);
}
