#pragma once

#include "hxremovedir.h"
#include "hxsetupconfig.h"
#include "hxuninstall.h"

#include <QPointer>

#include <memory>

class HxUninstallPrivate
{
public:
    virtual ~HxUninstallPrivate() = default;

    // How long a process is given to end after SIGTERM.
    static constexpr int stopGraceMs = 1500;

    void killProcess();
    // The key name of the uninstall entry, or empty when the built-in one is
    // missing or not a plain name.
    QString entryName() const;
    bool isOwnInstallation(const QString &installPath) const;
    void removeLinksAndRegistry(const QString &uninstallKey);
    void startRemover(const QString &installPath);

    int percent = 0;
    QString uninstallDir;
    QString installPath;
    QString leftBehind;
    QPointer<HxRemoveDir> remover; // owned by the thread pool
    std::unique_ptr<HxSetupConfig> config;
    HxUninstall *q_ptr = nullptr;
    Q_DECLARE_PUBLIC(HxUninstall)
};
