/*
 * Makes a QML component, loaded from the resources, and a C++ singleton available to QML as
 * version 1.0 under the URI the engine passes in.
 */
#include "hxtimermanager.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxQuickTimerPlugin;

class HxQuickTimerPluginPrivate
{
public:
    explicit HxQuickTimerPluginPrivate(HxQuickTimerPlugin *q)
        : q_ptr(q)
    {
    }
    // Points back to the plugin that owns this object through d_ptr, so it must not be deleted
    // here.
    HxQuickTimerPlugin *const q_ptr;
};

// The module "HxQuick.Timer": the floating timer item and its clock, one
// clock per engine.
class HxQuickTimerPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickTimerPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickTimerPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/Timer/1.0/qml/HxTimer.qml")), uri, 1, 0, "HxTimer");
        // The engine calls the factory on first use and takes ownership of the result, so the
        // object is made without a parent.
        qmlRegisterSingletonType<HxTimerManager>(
            uri, 1, 0, "HxTimerManager",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxTimerManager; });
    }

private:
    QScopedPointer<HxQuickTimerPluginPrivate> d_ptr;
};

#include "hxquicktimerplugin.moc"
