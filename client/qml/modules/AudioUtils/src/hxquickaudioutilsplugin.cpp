/*
 * Makes the audio and camera device classes and four QML pages known to the QML engine. The engine
 * calls registerTypes() once it loads the module; the singleton callbacks run later, when an
 * engine first needs the object, and hand out the library's own instances through
 * processSingleton().
 */
#include <hxaudiodevicefactory.h>
#include <hxaudiodeviceinfo.h>
#include <hxcamera.h>
#include <hxcameradeviceinfo.h>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <qqml.h>

namespace {

template<typename T> QObject *processSingleton(QQmlEngine *engine, T *object)
{
    // One object per process, shared by every engine: no engine owns it.
    engine->setObjectOwnership(object, QQmlEngine::CppOwnership);
    // Without the ownership set above, an engine would delete the shared instance when it is
    // destroyed, leaving other users with a dangling pointer.
    return object;
}

} // namespace

// The module "HxQuick.AudioUtils": the device library's factory and camera
// as singletons, the camera preview and the device pages.
class HxQuickAudioUtilsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override
    {
        qmlRegisterType<HxCameraDeviceInfo>(uri, 1, 0, "HxCameraDeviceInfo");
        qmlRegisterSingletonType<HxCamera>(uri, 1, 0, "HxCamera2", [](QQmlEngine *engine, QJSEngine *) {
            return processSingleton(engine, HxCamera::instance());
        });
        qmlRegisterSingletonType<HxAudioDeviceFactory>(
            uri, 1, 0, "HxAudioUtils", [](QQmlEngine *engine, QJSEngine *) {
                return processSingleton(engine, HxAudioDeviceFactory::instance());
            });
        // QML may name this type but not create it; an attempt fails with the given message.
        qmlRegisterUncreatableType<HxAudioDeviceInfo>(uri, 1, 0, "HxAudioDeviceInfo",
                                                      QStringLiteral("Internal Element."));
        for (const char *name :
             {"HxVideoOutput", "HxMicrophoneEnterPage", "HxSpeakerEnterPage", "HxCameraEnterPage"})
            qmlRegisterType(
                QUrl(QStringLiteral("qrc:/HxQuick/AudioUtils/1.0/qml/%1.qml").arg(QLatin1String(name))), uri,
                1, 0, name);
    }
};

#include "hxquickaudioutilsplugin.moc"
