/*
 * Loads a small QML scene that binds to the audio factory and the camera, then reads the results
 * back from its root object. initTestCase() registers both C++ singletons and the device types
 * under the import name TestAudio, and propertiesAndModels() compares what the bindings and a
 * Repeater delegate saw with the sandbox's devices and one virtual camera.
 */
#include "hxaudiodevicefactory.h"
#include "hxcamera.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// What QML reads of the factory and the camera, with both registered as
// singletons in an engine of the test's own (the QML module is built apart).
class TestAudioQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qmlRegisterSingletonType<HxAudioDeviceFactory>(
            "TestAudio", 1, 0, "HxAudioUtils", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                // An engine owns the object a singleton provider returns and would delete it when
                // the engine goes. CppOwnership keeps the C++ singleton alive beyond the engine.
                engine->setObjectOwnership(HxAudioDeviceFactory::instance(), QQmlEngine::CppOwnership);
                return HxAudioDeviceFactory::instance();
            });
        qmlRegisterSingletonType<HxCamera>(
            "TestAudio", 1, 0, "HxCamera2", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                engine->setObjectOwnership(HxCamera::instance(), QQmlEngine::CppOwnership);
                return HxCamera::instance();
            });
        // QML may read properties of such objects but cannot create one; the text is the error it
        // gets if it tries.
        qmlRegisterUncreatableType<HxAudioDeviceInfo>("TestAudio", 1, 0, "HxAudioDeviceInfo",
                                                      "from the factory");
        qmlRegisterType<HxCameraDeviceInfo>("TestAudio", 1, 0, "HxCameraDeviceInfo");
    }

    void propertiesAndModels()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick 2.15
            import TestAudio 1.0
            Item {
                property string mic: HxAudioUtils.selectedInputDeviceName
                property string speaker: HxAudioUtils.defaultOutputAudioDevice.deviceName
                property string speakerState: HxAudioUtils.defaultOutputAudioDevice.deviceState
                property string testSound: HxAudioUtils.testPalyWaveFile
                property string firstActive: HxAudioUtils.availableOutputAudioDevices.value(0)
                property var names: []
                property int cameras: HxCamera2.availableCameras.length
                property string camera: HxCamera2.availableCameras[0].deviceName
                property string selectedCamera: HxCamera2.selectedCameraId
                Repeater {
                    model: HxAudioUtils.availableInputAudioDevices
                    Item { Component.onCompleted: names.push(modelData.deviceName + "@" + indexData) }
                }
            }
        )",
                          QUrl("qrc:/test.qml"));
        // The bindings and the delegates' onCompleted have run when create() returns, so the
        // values can be read at once. The root is declared after the engine and so is destroyed
        // before it.
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("mic").toString(), QString("VirtualMic"));
        QCOMPARE(root->property("speaker").toString(), QString("VirtualSpeaker"));
        QCOMPARE(root->property("speakerState").toString(), QString("active"));
        QVERIFY(root->property("testSound").toString().endsWith("/speakerMusic/0.wav"));
        QCOMPARE(root->property("firstActive").toString(), QString("VirtualSpeaker"));
        // The one active microphone gives one delegate, which joins the device name and the row
        // number: "VirtualMic" and 0.
        QCOMPARE(root->property("names").toStringList(), QStringList {"VirtualMic@0"});
        QCOMPARE(root->property("cameras").toInt(), 1);
        QCOMPARE(root->property("camera").toString(), QString("Camera A"));
        QCOMPARE(root->property("selectedCamera").toString(), QString("cam0"));
    }
};

int main(int argc, char **argv)
{
    // Set before anything asks for the camera singleton, so that its list holds this camera: the
    // id cam0, then the name.
    qputenv("HX_CAMERA_VIRTUAL", "cam0|Camera A");
    QGuiApplication app(argc, argv);
    TestAudioQml test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxaudioqml.moc"
