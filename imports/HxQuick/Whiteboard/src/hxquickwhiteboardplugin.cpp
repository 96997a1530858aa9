#include <QQmlExtensionPlugin>
#include <qqml.h>

// The module of the whiteboard. Its types are registered once the page views
// and drawing tools are built on the node, page and selection classes; until
// then the plugin loads and offers the module's version, with no types in it.
class HxQuickWhiteboardPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override { qmlRegisterModule(uri, 1, 0); }
};

#include "hxquickwhiteboardplugin.moc"
