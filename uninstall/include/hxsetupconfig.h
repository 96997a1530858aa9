#pragma once

#include "hxinstallconfig.h"

// The uninstaller's own copy of the installation's installConfig.xml, built
// into ":/config/installConfig.xml": how to find what the installer made. It
// never reads the installation's file, which is about to be deleted.
//
// Parsed once at construction, with the log lines of the installer's parser;
// a resource that cannot be read leaves every value empty.
class HxSetupConfig : public HxInstallConfig
{
    Q_OBJECT

public:
    explicit HxSetupConfig(QObject *parent = nullptr);
    // For tests: another file in the same format.
    explicit HxSetupConfig(const QString &path, QObject *parent = nullptr);
    ~HxSetupConfig() override;

    // The application's path in the install folder, with the prefix folder
    // ("Windows/MivonStudyDesk"): execApp's own appName, where the
    // installer's getter of that name reads its onlineConfig.xml. The key
    // name of the uninstall entry is the inherited regeditDir().
    QString appName() const;
};
