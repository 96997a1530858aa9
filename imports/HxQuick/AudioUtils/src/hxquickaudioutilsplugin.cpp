#include <hxaudiodevicefactory.h>
#include <hxaudiodeviceinfo.h>
#include <hxcamera.h>
#include <hxcameradeviceinfo.h>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QScopedPointer>
#include <QUrl>
#include <qqml.h>

class HxQuickAudioUtilsPlugin;

class HxQuickAudioUtilsPluginPrivate
{
public:
    explicit HxQuickAudioUtilsPluginPrivate(HxQuickAudioUtilsPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickAudioUtilsPlugin *const q_ptr;
};

namespace {

// The device library's process-wide objects are shared by every engine of
// the process: no engine may take them over and delete them with itself.
template<typename T> QObject *processWide(QQmlEngine *, QJSEngine *)
{
    QObject *object = T::instance();
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

void registerFile(const char *file, const char *name, const char *uri)
{
    const QString url = QStringLiteral("qrc:/HxQuick/AudioUtils/1.0/qml/%1.qml").arg(QLatin1String(file));
    qmlRegisterType(QUrl(url), uri, 1, 0, name);
}

} // namespace

// The module "HxQuick.AudioUtils": the device library's camera entries, its
// camera and audio device factory as singletons, and the preview and the
// three entry panels from which the settings and check windows open.
class HxQuickAudioUtilsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickAudioUtilsPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickAudioUtilsPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType<HxCameraDeviceInfo>(uri, 1, 0, "HxCameraDeviceInfo");
        qmlRegisterSingletonType<HxCamera>(uri, 1, 0, "HxCamera2", processWide<HxCamera>);
        qmlRegisterSingletonType<HxAudioDeviceFactory>(uri, 1, 0, "HxAudioUtils",
                                                       processWide<HxAudioDeviceFactory>);
        qmlRegisterUncreatableType<HxAudioDeviceInfo>(uri, 1, 0, "HxAudioDeviceInfo",
                                                      QStringLiteral("Internal Element."));
        registerFile("HxVideoOutput2", "HxVideoOutput", uri);
        registerFile("HxMicrophoneEnterPage", "HxMicrophoneEnterPage", uri);
        registerFile("HxSpeakerEnterPage", "HxSpeakerEnterPage", uri);
        registerFile("HxCameraEnterPage", "HxCameraEnterPage", uri);
    }

private:
    QScopedPointer<HxQuickAudioUtilsPluginPrivate> d_ptr;
};

#include "hxquickaudioutilsplugin.moc"
