/*
 * Makes C++ classes and QML files available to QML under version 1.0 of one module. The QML engine
 * loads the plugin when the module is imported and calls registerTypes() with the module's name.
 * Classes are registered directly; components written in QML go through registerFile(), which
 * builds their resource address from the type name.
 */
#include <hxaudiocapturer.h>
#include <hxaudiocapturersdk.h>
#include <hxaudiocapturerwebrtc.h>
#include <hxaudiomixer.h>
#include <hxaudioplayer.h>
#include <hxmemorysource.h>
#include <hxpullstream.h>
#include <hxpushstream.h>
#include <hxvideocapturer.h>
#include <hxvideoplayer.h>

#include <QQmlExtensionPlugin>
#include <QScopedPointer>
#include <QUrl>
#include <qqml.h>

class HxQuickLiveStreamPlugin;

class HxQuickLiveStreamPluginPrivate
{
public:
    // The plugin is still under construction when it passes itself here, so the pointer may only
    // be stored, not used.
    explicit HxQuickLiveStreamPluginPrivate(HxQuickLiveStreamPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickLiveStreamPlugin *const q_ptr;
};

namespace {

// The type name is also the file name: "HxPushPlayer" leads to
// qrc:/HxQuick/LiveStream/1.0/qml/HxPushPlayer.qml. Renaming one means renaming the other.
void registerFile(const char *uri, const char *name)
{
    const QString url = QStringLiteral("qrc:/HxQuick/LiveStream/1.0/qml/%1.qml").arg(QLatin1String(name));
    qmlRegisterType(QUrl(url), uri, 1, 0, name);
}

} // namespace

// The module "HxQuick.LiveStream": the live media library's capture, mixing,
// streaming and player classes under their own names, the five components
// built from them, then the memory source.
class HxQuickLiveStreamPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickLiveStreamPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickLiveStreamPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        // The quoted names are what QML documents write, so changing one breaks the documents that
        // use it.
        qmlRegisterType<HxAudioCapturerWebRtc>(uri, 1, 0, "HxAudioCapturerWebRtc");
        qmlRegisterType<HxAudioCapturerSdk>(uri, 1, 0, "HxAudioCapturerSdk");
        qmlRegisterType<HxAudioCapturer>(uri, 1, 0, "HxAudioCapturer");
        qmlRegisterType<HxAudioMixer>(uri, 1, 0, "HxAudioMixer");
        qmlRegisterType<HxVideoCapturer>(uri, 1, 0, "HxVideoCapturer");
        qmlRegisterType<HxPushStream>(uri, 1, 0, "HxPushStream");
        qmlRegisterType<HxPullStream>(uri, 1, 0, "HxPullStream");
        qmlRegisterType<HxAudioPlayer>(uri, 1, 0, "HxAudioPlayer");
        qmlRegisterType<HxVideoPlayer>(uri, 1, 0, "HxVideoPlayer");
        for (const char *name :
             {"HxCameraView", "HxPushPlayer", "HxPullPlayer", "HxAudioSource", "HxVideoSource"})
            registerFile(uri, name);
        qmlRegisterType<HxMemorySource>(uri, 1, 0, "HxMemorySource");
    }

private:
    // Deletes the private object together with the plugin.
    QScopedPointer<HxQuickLiveStreamPluginPrivate> d_ptr;
};

#include "hxquicklivestreamplugin.moc"
