#pragma once

#include "mivonlivecore_export.h"

#include <QAtomicPointer>
#include <QMutex>
#include <QObject>
#include <QScopedPointer>

#include <memory>

class HxDownloadManagerPrivate;
class HxDownloadTask;

// Saves the bodies of plain HTTP GETs into local files. Each download() makes
// an HxDownloadTask that is already fetching; connect to its signals at once.
class MIVONLIVECORE_EXPORT HxDownloadManager : public QObject
{
    Q_OBJECT

public:
    // May be called from any thread; the manager and its tasks live on the
    // application object's thread (the caller's when there is none yet).
    static HxDownloadManager *instance();
    ~HxDownloadManager() override;

    // Call from the manager's thread. With `progress` true the task reports
    // progress() as a whole percentage.
    HxDownloadTask *download(const QString &url, const QString &filePath);
    HxDownloadTask *download(const QString &url, const QString &filePath, bool progress);

private:
    explicit HxDownloadManager(QObject *parent = nullptr);

    static QMutex m_nMutex;
    static QAtomicPointer<HxDownloadManager> s_instance;

    Q_DECLARE_PRIVATE(HxDownloadManager)
    QScopedPointer<HxDownloadManagerPrivate> d_ptr;
};
