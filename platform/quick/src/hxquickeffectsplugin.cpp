#include "hxnativechild.h"
#include "hxshadereffectsource.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

// The module "HxQuick.Effects": Qt Quick's effect source under its own type
// name, with the grabbing the live capture reads. A scene that imports it
// after QtQuick gets this ShaderEffectSource in place of Qt's.
class HxQuickEffectsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickEffectsPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType<HxShaderEffectSource>(uri, 1, 0, "ShaderEffectSource");
        qmlRegisterType<HxNativeChild>(uri, 1, 0, "HxNativeChild");
    }
};

#include "hxquickeffectsplugin.moc"
