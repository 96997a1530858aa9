/*
 * Runs the removal as a chain: uninstall() stops the programs, a timer leads to
 * slot_beginUninstall(), and that checks the folder named by the uninstall entry before anything
 * is deleted. Shortcuts and registry keys go first, then an HxRemoveDir on the pool reports back
 * to slotProgress() and slotRmFinished(). The private object carries the state between these
 * steps, above all installPath. A refused removal and a finished one both end with percent at 100
 * and one sigFinished(). setUninstallDir() has to come before uninstall(), as both checks compare
 * against that folder.
 */
#include "hxuninstall.h"
#include "hxuninstall_p.h"

#include "hxprocesslist.h"
#include "hxregistry.h"
#include "hxshelllink.h"
#include "hxunregister.h"
#include "hxurlprotocol.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <cstdlib>

namespace {

const char kWho[] = "HxUninstall";

QString withoutTrailingSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "/opt/app//" becomes "/opt/app", while a lone "/" stays.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// "/", the home folder and every folder above it, and the folders directly
// under "/" hold far more than one installation.
bool isTooWide(const QString &canonical)
{
    const QString home = QDir(QDir::homePath()).canonicalPath();
    // The added slashes make whole folder names match: with the home "/home/u", "/home" is refused
    // but "/ho" is not caught by this test.
    if (canonical == home || (home + QLatin1Char('/')).startsWith(canonical + QLatin1Char('/')))
        return true;
    // "/" and "/opt" hold one slash and are refused; "/opt/app" holds two and passes.
    return canonical.count(QLatin1Char('/')) < 2;
}

} // namespace

void HxUninstallPrivate::killProcess()
{
    QString name = config->appName();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // "Windows/MivonStudyDesk" gives "MivonStudyDesk". The short name serves the log and the
        // check for an empty one; processes are found by folder.
        name = name.section(QLatin1Char('/'), -1);
        qDebug() << "kill process " << name;
    }
    // Every program run from this installation (the client, the offline
    // player, whatever else it holds), and only those: a program of the same
    // name elsewhere, or another user's, is none of ours.
    // And only in a folder that holds the application: an uninstaller
    // copied elsewhere stops nothing of what else runs from there.
    const QString folder = QDir(uninstallDir).canonicalPath();
    const QString application = QString(config->appName()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || folder.isEmpty() || isTooWide(folder)
        || !QFileInfo(folder + QLatin1Char('/') + application).isFile())
        return;
    QList<qint64> pids;
    for (const HxProcessList::Process &process : HxProcessList::runningFrom(uninstallDir)) {
        qDebug() << "kill process " << process.executable << process.pid;
        pids.append(process.pid);
    }
    // The results are only logged: a program that did not end does not stop the removal.
    for (const bool ended : HxProcessList::terminate(pids, stopGraceMs))
        qDebug() << "close handle " << int(ended);
}

QString HxUninstallPrivate::entryName() const
{
    const QString name = config->regeditDir();
    if (HxShellLink::isPlainFileName(name))
        return name;
    // Empty, the Uninstall key itself would be read and other names cleared.
    qDebug() << "HxUninstall refused regeditDir " << name;
    // With an empty name slot_beginUninstall() opens no entry, so nothing is removed.
    return QString();
}

bool HxUninstallPrivate::isOwnInstallation(const QString &path) const
{
    const QString folder = withoutTrailingSlashes(path);
    const QString canonical = QDir(folder).canonicalPath();
    const QString application = QString(config->appName()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The link test needs the path as the entry wrote it, since the canonical path has its links
    // resolved.
    if (canonical.isEmpty() || QFileInfo(folder).isSymLink() || isTooWide(canonical))
        return false;
    // Both sides are canonical, so two spellings of the same folder compare equal.
    if (canonical != QDir(uninstallDir).canonicalPath())
        return false;
    return !application.isEmpty() && QFileInfo(canonical + QLatin1Char('/') + application).isFile();
}

void HxUninstallPrivate::removeLinksAndRegistry(const QString &uninstallKey)
{
    // Read before the key is cleared, because the links and the scheme come from that entry.
    const HxUnregister::Links links = HxUnregister::readLinks(uninstallKey, kWho);
    HxUnregister::removeLinks(links, false);
    qDebug() << "delRedegit " << uninstallKey;
    HxRegistry::clearKey(uninstallKey);
    // Without a scheme the key built below would name nothing under HKEY_CLASSES_ROOT but the root
    // itself.
    if (links.scheme.isEmpty()) {
        qDebug() << "invoke regedit is empty";
        return;
    }
    const QString protocolKey = QStringLiteral("HKEY_CLASSES_ROOT\\") + links.scheme + QLatin1Char('\\');
    qDebug() << "delete invoke app regedit " << protocolKey;
    HxRegistry::clearKey(protocolKey);
    HxUrlProtocol::unregisterScheme(links.scheme);
}

void HxUninstallPrivate::startRemover(const QString &path)
{
    Q_Q(HxUninstall);
    // Has no parent, because the pool deletes it after run(); a parent would delete it a second
    // time.
    auto *runner = new HxRemoveDir;
    runner->setPath(withoutTrailingSlashes(path));
    // Connected before the start, or a quick removal could finish unheard.
    QObject::connect(runner, &HxRemoveDir::progress, q, &HxUninstall::slotProgress);
    QObject::connect(runner, &HxRemoveDir::rmFinished, q, &HxUninstall::slotRmFinished);
    remover = runner;
    QThreadPool::globalInstance()->start(runner, 0);
}

HxUninstall::HxUninstall(QObject *parent)
    : HxUninstall(*new HxUninstallPrivate, parent)
{
}

HxUninstall::HxUninstall(HxUninstallPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    Q_D(HxUninstall);
    d->q_ptr = this;
    d->config = std::make_unique<HxSetupConfig>();
}

HxUninstall::~HxUninstall()
{
    qDebug() << "HxUninstall::~HxUninstall";
}

void HxUninstall::setUninstallDir(const QString &folder)
{
    Q_D(HxUninstall);
    qDebug() << Q_FUNC_INFO << folder;
    if (d->uninstallDir != folder)
        d->uninstallDir = folder;
}

QString HxUninstall::uninstallDir() const
{
    return d_func()->uninstallDir;
}

int HxUninstall::percent() const
{
    return d_func()->percent;
}

void HxUninstall::setPercent(int percent)
{
    Q_D(HxUninstall);
    // Progress arrives after every entry, so this keeps equal percentages from raising a signal
    // each time.
    if (d->percent == percent)
        return;
    d->percent = percent;
    emit percentChanged();
}

QString HxUninstall::leftBehind() const
{
    return d_func()->leftBehind;
}

void HxUninstall::uninstall()
{
    Q_D(HxUninstall);
    d->killProcess();
    // With this object as context, the timer's call is dropped if the object is destroyed first.
    QTimer::singleShot(500, this, &HxUninstall::slot_beginUninstall);
}

void HxUninstall::slot_beginUninstall()
{
    Q_D(HxUninstall);
    const QString name = d->entryName();
    const QString key = HxRegistry::uninstallRoot() + QLatin1Char('\\') + name;
    const std::unique_ptr<QSettings> entry = name.isEmpty() ? nullptr : HxRegistry::open(key);
    d->installPath = entry ? entry->value(QStringLiteral("InstallString")).toString() : QString();
    qDebug() << "installPath is " << d->installPath;
    if (!d->installPath.isEmpty() && !d->isOwnInstallation(d->installPath)) {
        qDebug() << "HxUninstall refused " << d->installPath << " : not the installation in "
                 << d->uninstallDir;
        // Cleared so that a refused folder takes the same way out as a missing entry. leftBehind
        // is not set on that way.
        d->installPath.clear();
    }
    if (d->installPath.isEmpty()) {
        setPercent(100);
        emit sigFinished(false);
        return;
    }
    // installPath was copied out of the entry above, since this call clears the key.
    d->removeLinksAndRegistry(key);
    d->startRemover(d->installPath);
}

void HxUninstall::slotProgress(qint64 rmSize, qint64 totalSize)
{
    // Nothing counted yet says nothing about how far the removal got.
    if (totalSize <= 0)
        return;
    // 50 of 200 bytes give 25. Files that grew after the count could give 250 of 200, or 125,
    // which is capped at 100.
    setPercent(int(qMin<qint64>(100, rmSize * 100 / totalSize)));
}

void HxUninstall::slotRmFinished(bool success)
{
    Q_D(HxUninstall);
    d->leftBehind = success ? QString() : withoutTrailingSlashes(d->installPath);
    // Also brings a folder without any file bytes to 100, for which slotProgress() reports
    // nothing.
    setPercent(100);
    emit sigFinished(success);
}

void HxUninstall::slotquit()
{
    qDebug() << Q_FUNC_INFO;
    ::exit(0);
}
