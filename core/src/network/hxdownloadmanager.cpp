/*
 * Hands out one shared download manager and starts transfers on it. instance() creates the manager
 * on first use and places it in the application's thread; download() makes a task as its child,
 * lends it the network access manager and starts it at once. From then on the task is driven by
 * network signals. The destructor clears the shared pointer, so a later instance() call builds a
 * new manager.
 */
#include "hxdownloadmanager.h"
#include "hxdownloadmanager_p.h"
#include "hxdownloadtask.h"
#include "hxdownloadtask_p.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

QMutex HxDownloadManager::m_nMutex;
QAtomicPointer<HxDownloadManager> HxDownloadManager::s_instance;

HxDownloadManagerPrivate::HxDownloadManagerPrivate(HxDownloadManager *q)
    : q_ptr(q)
    , manager(new QNetworkAccessManager)
{
}

HxDownloadManager::HxDownloadManager(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDownloadManagerPrivate(this))
{
}

HxDownloadManager::~HxDownloadManager()
{
    // Tasks hold network replies of our manager: they go first.
    qDeleteAll(findChildren<HxDownloadTask *>(QString(), Qt::FindDirectChildrenOnly));
    // Only the shared manager clears the pointer; the end of one constructed separately leaves it
    // alone.
    s_instance.testAndSetOrdered(this, nullptr);
}

HxDownloadManager *HxDownloadManager::instance()
{
    if (HxDownloadManager *manager = s_instance.loadAcquire())
        return manager;
    QMutexLocker locker(&m_nMutex);
    if (HxDownloadManager *manager = s_instance.loadAcquire())
        return manager;

    QCoreApplication *app = QCoreApplication::instance();
    HxDownloadManager *manager;
    if (!app || app->thread() == QThread::currentThread()) {
        manager = new HxDownloadManager(app);
    } else {
        // Made on another thread: hand it to the application's thread, where
        // its network work and its tasks belong, and let that thread adopt it.
        manager = new HxDownloadManager;
        // The access manager has no parent, so moving its owner would leave it behind: it needs a
        // move of its own.
        manager->d_func()->manager->moveToThread(app->thread());
        manager->moveToThread(app->thread());
        QMetaObject::invokeMethod(
            app, [manager, app] { manager->setParent(app); }, Qt::QueuedConnection);
    }
    // Published only once it is set up, because the first check in instance() reads it without the
    // mutex.
    s_instance.storeRelease(manager);
    return manager;
}

HxDownloadTask *HxDownloadManager::download(const QString &url, const QString &filePath)
{
    return download(url, filePath, false);
}

HxDownloadTask *HxDownloadManager::download(const QString &url, const QString &filePath, bool progress)
{
    Q_D(HxDownloadManager);
    // Qt wants a child in its parent's thread, so this must be called in the manager's thread.
    auto *task = new HxDownloadTask(this);
    HxDownloadTaskPrivate *t = HxDownloadTaskPrivate::get(task);
    t->manager = d->manager.get();
    t->url = url;
    t->filePath = filePath;
    t->reportedName = filePath;
    t->progressEnabled = progress;
    t->start();
    return task;
}
