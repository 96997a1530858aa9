/*
 * Registers the compiled-in resource first and only then runs the inherited parser, which fills
 * the elements that appName() reads.
 */
#include "hxsetupconfig.h"

#include "hxinstallconfig_p.h"

// Q_INIT_RESOURCE must be used outside any namespace, hence this global function; repeated calls
// are harmless.
static void initBuiltInConfig()
{
    Q_INIT_RESOURCE(uninstallconfig);
}

HxSetupConfig::HxSetupConfig(QObject *parent)
    : HxSetupConfig(QStringLiteral(":/config/installConfig.xml"), parent)
{
}

HxSetupConfig::HxSetupConfig(const QString &path, QObject *parent)
    : HxInstallConfig(parent)
{
    initBuiltInConfig();
    parseInstallConfigXml(path);
}

HxSetupConfig::~HxSetupConfig() = default;

QString HxSetupConfig::appName() const
{
    return HxInstallConfigPrivate::childText(d_ptr->execAppElement, QStringLiteral("appName"));
}
