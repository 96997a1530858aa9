#include "hxvideoplayer.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

// "HxQuick.LiveStream" as far as the offline player's video window needs
// it: the file player, under its class name.
class HxQuickLiveStreamPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickLiveStreamPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType<HxVideoPlayer>(uri, 1, 0, "HxVideoPlayer");
    }
};

#include "hxquicklivestreamplugin.moc"
