#include "hxwhiteboardregistration.h"

#include <QQmlExtensionPlugin>

class HxQuickWhiteboardPluginPrivate
{
};

// The module of the whiteboard: pages, drawing tools and their QML views.
class HxQuickWhiteboardPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override { HxWhiteboardRegistration::registerTypes(uri); }
    void initializeEngine(QQmlEngine *engine, const char *uri) override
    {
        Q_UNUSED(engine)
        Q_UNUSED(uri)
    }

private:
    HxQuickWhiteboardPluginPrivate d;
};

#include "hxquickwhiteboardplugin.moc"
