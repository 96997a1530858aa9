#include <QQmlExtensionPlugin>

// The module of the whiteboard. Its types are registered once the page views
// and drawing tools are built on the node, page and selection classes; until
// then the plugin loads and offers nothing.
class HxQuickWhiteboardPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override { Q_UNUSED(uri) }
};

#include "hxquickwhiteboardplugin.moc"
