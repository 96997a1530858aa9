/*
 * Keeps the download folder, read from the config store on demand and cached in the private
 * object. The getter fills the cache only once the kernel is signed in; the setter checks the
 * folder, then updates cache and store and announces the change.
 */
#include "hxsettingsinfo.h"

#include "hxdbmanager.h"
#include "hxofflineplayer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kDownloadDir = QStringLiteral("downloadDir");
}

class HxSettingsInfoPrivate
{
public:
    explicit HxSettingsInfoPrivate(HxSettingsInfo *q)
        : q_ptr(q)
    {
    }

    HxSettingsInfo *const q_ptr;
    QString downloadPath;
};

HxSettingsInfo::HxSettingsInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxSettingsInfoPrivate(this))
{
}

HxSettingsInfo::~HxSettingsInfo() = default;

QString HxSettingsInfo::downloadPath()
{
    Q_D(HxSettingsInfo);
    HxOfflinePlayer *kernel = HxOfflinePlayer::instance();
    // Before sign-in the empty cache is returned as it is and nothing is stored, so a call after
    // sign-in still does the lookup.
    if (!d->downloadPath.isEmpty() || !kernel || kernel->status() != HxOfflinePlayer::SignedIn)
        return d->downloadPath;
    HxDBManager *store = HxDBManager::instance();
    d->downloadPath = store->getConfigValue(kDownloadDir);
    if (d->downloadPath.isEmpty()) {
        d->downloadPath
            = QStandardPaths::writableLocation(QStandardPaths::DataLocation) + QStringLiteral("/files");
        if (!QFileInfo(d->downloadPath).isDir())
            QDir().mkpath(d->downloadPath);
        store->setConfigValue(kDownloadDir, d->downloadPath);
    }
    return d->downloadPath;
}

void HxSettingsInfo::setDownloadPath(const QString &path)
{
    Q_D(HxSettingsInfo);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // contains() also refuses folders below the desktop. An empty desktop path would match every
    // path, hence the first test.
    if (!desktop.isEmpty() && path.contains(desktop)) {
        Q_EMIT pathCannotBeDesktop();
        return;
    }
    if (!QFileInfo(path).isDir()) {
        Q_EMIT pathNotExist();
        return;
    }
    if (path == d->downloadPath)
        return;
    d->downloadPath = path;
    HxDBManager::instance()->setConfigValue(kDownloadDir, path);
    Q_EMIT downloadPathChanged();
}
