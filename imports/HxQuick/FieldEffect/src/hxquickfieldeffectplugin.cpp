/*
 * Registers the manager class and the dialog's QML file under the URI the engine passes in, both
 * as version 1.0, so a single import gives access to both.
 */
#include "hxfieldeffectmanager.h"

#include <QQmlExtensionPlugin>
#include <QScopedPointer>
#include <QUrl>
#include <qqml.h>

// Declared ahead because the private class keeps a pointer back to the plugin.
class HxQuickFieldEffectPlugin;

class HxQuickFieldEffectPluginPrivate
{
public:
    explicit HxQuickFieldEffectPluginPrivate(HxQuickFieldEffectPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickFieldEffectPlugin *const q_ptr;
};

// The module "HxQuick.FieldEffect": the sound list and the dialog.
class HxQuickFieldEffectPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickFieldEffectPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickFieldEffectPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        // QML creates the manager itself, which works because the constructor's parent argument
        // has a default.
        qmlRegisterType<HxFieldEffectManager>(uri, 1, 0, "HxFieldEffectManager");
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/FieldEffect/1.0/qml/HxFieldEffect.qml")), uri, 1, 0,
                        "HxFieldEffect");
    }

private:
    QScopedPointer<HxQuickFieldEffectPluginPrivate> d_ptr;
};

#include "hxquickfieldeffectplugin.moc"
