#include <hxmemorysource.h>
#include <hxshadereffectsource.h>
#include <hxvideocapturer.h>

#include <QQmlExtensionPlugin>
#include <qqml.h>

// The player states that the stream window compares against; the players
// themselves run in the live-core process.
class HxMediaPlayerStatus : public QObject
{
    Q_OBJECT

public:
    enum Status { Stopped = 0, Paused = 1, Playing = 2 };
    Q_ENUM(Status)
};

// The module "HxQuick.LiveStream": the item capture that writes the pushed
// picture into the frame block, the shared-memory frame source of the
// video player and the pull player.
class HxQuickLiveStreamPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override
    {
        HxShaderEffectSource::registerQmlType();
        qmlRegisterType<HxVideoCapturer>(uri, 1, 0, "HxVideoCapturer");
        qmlRegisterType<HxMemorySource>(uri, 1, 0, "HxMemorySource");
        const QString reason = QStringLiteral("Internal Element.");
        qmlRegisterUncreatableType<HxMediaPlayerStatus>(uri, 1, 0, "HxAudioPlayer", reason);
        qmlRegisterUncreatableType<HxMediaPlayerStatus>(uri, 1, 0, "HxVideoPlayer", reason);
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/LiveStream/1.0/qml/HxVideoSource.qml")), uri, 1, 0,
                        "HxVideoSource");
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/LiveStream/1.0/qml/HxPullPlayer.qml")), uri, 1, 0,
                        "HxPullPlayer");
    }
};

#include "hxquicklivestreamplugin.moc"
