#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxUninstallPrivate;

// Removes the installation the uninstaller was started for: stops the
// application running from it, deletes its shortcuts, its uninstall entry
// and its URL scheme, then its folder on a pool thread while `percent`
// climbs to 100.
//
// Everything it reads comes from the built-in installConfig.xml and the
// uninstall entry. The folder the entry names is deleted only when it is the
// folder given with setUninstallDir() (where the uninstaller lay), holds the
// application and is none of "/", the home folder, a folder above it or a
// top-level folder; otherwise nothing at all is removed.
//
// Lives on the GUI thread; the remover's signals reach it queued.
class HxUninstall : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY percentChanged)

public:
    explicit HxUninstall(QObject *parent = nullptr);
    ~HxUninstall() override;

    void setUninstallDir(const QString &folder);
    QString uninstallDir() const;

    int percent() const;
    void setPercent(int percent);

    // After sigFinished(false): the folder that was to be removed and is
    // still there; empty when nothing was removed because the entry named no
    // installation of this folder.
    QString leftBehind() const;

    // Stops the application now and starts the removal 500 ms later.
    Q_INVOKABLE void uninstall();

Q_SIGNALS:
    // Once per uninstall(): true when the installation is gone without a
    // trace, false when nothing was removed or something stayed.
    void sigFinished(bool success);
    void percentChanged();

public Q_SLOTS:
    void slot_beginUninstall();
    void slotProgress(qint64 rmSize, qint64 totalSize);
    void slotRmFinished(bool success);
    void slotquit();

protected:
    HxUninstall(HxUninstallPrivate &dd, QObject *parent);
    QScopedPointer<HxUninstallPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxUninstall)
    Q_DISABLE_COPY(HxUninstall)
};
