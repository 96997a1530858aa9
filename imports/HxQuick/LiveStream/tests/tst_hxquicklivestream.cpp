// The staged module outside the client: what it registers, the video
// source's padded frames as the live core reads them, and the push player
// pushing those frames and the virtual microphone to the RTMP server.
#include <hxaudiocapturersdk.h>
#include <hxaudiomixer.h>
#include <hxliveconfigadaptor.h>
#include <hxmediasource.h>
#include <hxpushframereader.h>
#include <hxpushstream.h>
#include <hxshadereffectsource.h>
#include <hxtestffmpeg.h>
#include <hxtestrtmpserver.h>
#include <hxvideocapturer.h>

#include <libyuv.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QString g_messages;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        g_messages += message + QLatin1Char('\n');
    fprintf(stderr, "%s\n", qPrintable(message));
}

// Y, U and V of one 32-bit pixel (B, G, R, A in memory), by libyuv.
struct Yuv
{
    int y, u, v;
};

Yuv yuvOf(QRgb rgb)
{
    uint32_t pixels[4];
    for (uint32_t &p : pixels)
        p = rgb;
    uint8_t y[4], u[1], v[1];
    libyuv::ARGBToI420(reinterpret_cast<const uint8_t *>(pixels), 8, y, 2, u, 1, v, 1, 2, 2);
    return {y[0], u[0], v[0]};
}

Yuv yuvAt(const QByteArray &i420, const QSize &size, int x, int y)
{
    const auto *data = reinterpret_cast<const uint8_t *>(i420.constData());
    const int w = size.width(), h = size.height();
    const uint8_t *u = data + w * h;
    const uint8_t *v = u + (w / 2) * (h / 2);
    return {data[y * w + x], u[(y / 2) * (w / 2) + x / 2], v[(y / 2) * (w / 2) + x / 2]};
}

bool near(const Yuv &a, const Yuv &b, int tolerance = 6)
{
    return qAbs(a.y - b.y) <= tolerance && qAbs(a.u - b.u) <= tolerance && qAbs(a.v - b.v) <= tolerance;
}

} // namespace

class tst_HxQuickLiveStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creatableTypes_data();
    void creatableTypes();
    void pullPlayerNeedsTheClient();
    void cameraViewWithoutCamera();
    void videoSourcePadsWithWhite();
    void videoSourceSwitchedOnLaterShowsTheItemAsItIsThen();
    void videoSourceComposesTheOverlay_data();
    void videoSourceComposesTheOverlay();
    void videoSourceWithAHiddenOverlayLetsAStillSceneRest();
    void videoSourceComposingPushesEveryPageChange_data();
    void videoSourceComposingPushesEveryPageChange();
    void pushPlayerPushesVideoAndMicrophone();

private:
    QObject *create(const QByteArray &body, QString *error = nullptr);
    QQuickWindow *showScene(const QByteArray &body);
    QString pushBlock(HxLiveConfigAdaptor &config, const QSize &size);

    QString m_imports;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_scene;
};

void tst_HxQuickLiveStream::initTestCase()
{
    qInstallMessageHandler(collect);
    m_imports = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(m_imports);
}

QObject *tst_HxQuickLiveStream::create(const QByteArray &body, QString *error)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick 2.12\nimport HxQuick.LiveStream 1.0\n" + body, QUrl());
    QObject *object = component.create();
    if (error)
        *error = component.errorString();
    return object;
}

void tst_HxQuickLiveStream::creatableTypes_data()
{
    QTest::addColumn<QString>("type");
    for (const char *type :
         {"HxAudioCapturerWebRtc", "HxAudioCapturerSdk", "HxAudioCapturer", "HxAudioMixer", "HxVideoCapturer",
          "HxPushStream", "HxPullStream", "HxAudioPlayer", "HxVideoPlayer", "HxMemorySource", "HxPushPlayer",
          "HxAudioSource", "HxVideoSource"})
        QTest::newRow(type) << QString::fromLatin1(type);
}

void tst_HxQuickLiveStream::creatableTypes()
{
    QFETCH(QString, type);
    QString error;
    std::unique_ptr<QObject> object(create(type.toLatin1() + " {}", &error));
    QVERIFY2(object, qPrintable(error));
    // A media object is a source that runs only when asked to.
    if (auto *source = qobject_cast<HxMediaSource *>(object.get()))
        QVERIFY(!source->isActive());
}

void tst_HxQuickLiveStream::pullPlayerNeedsTheClient()
{
    QString error;
    std::unique_ptr<QObject> pull(create("HxPullPlayer {}", &error));
    QVERIFY(!pull);
    QVERIFY2(error.contains(QLatin1String("HxQuick.Teacher")), qPrintable(error));
    // The failure is the pull player's own: the module goes on working.
    std::unique_ptr<QObject> push(create("HxPushPlayer {}", &error));
    QVERIFY2(push, qPrintable(error));
}

void tst_HxQuickLiveStream::cameraViewWithoutCamera()
{
    g_messages.clear();
    QString error;
    std::unique_ptr<QObject> view(create("HxCameraView { width: 160; height: 120 }", &error));
    QVERIFY2(view, qPrintable(error));
    QTRY_VERIFY2(g_messages.contains(QLatin1String("HxCameraView: no camera")), qPrintable(g_messages));
}

QQuickWindow *tst_HxQuickLiveStream::showScene(const QByteArray &body)
{
    QString error;
    m_scene.reset(create("import QtQuick.Window 2.12\n" + body, &error));
    auto *window = qobject_cast<QQuickWindow *>(m_scene.get());
    if (!window)
        qWarning("%s", qPrintable(error));
    else
        window->show();
    return window;
}

// The push frame block as the client's core makes it for a push.
QString tst_HxQuickLiveStream::pushBlock(HxLiveConfigAdaptor &config, const QSize &size)
{
    config.setPushResolution(size);
    config.setActivePush(true);
    return config.activePushMemoryName();
}

// A 100 x 100 red square into 320 x 180: fitted, it is 180 x 180 in the
// middle with white bands of 70 columns left and right.
void tst_HxQuickLiveStream::videoSourcePadsWithWhite()
{
    const QSize size(320, 180);
    HxLiveConfigAdaptor config;
    const QString name = pushBlock(config, size);
    QVERIFY(name.startsWith(QLatin1String("push_320x180_")));
    QQuickWindow *window = showScene(QStringLiteral(R"(
Window {
    width: 400; height: 300
    Rectangle { id: red; width: 100; height: 100; color: "#ff0000" }
    HxVideoSource {
        objectName: "source"
        sourceItem: red
        resolution: Qt.size(320, 180)
        memoryName: "%1"
        active: true
    }
})")
                                         .arg(name)
                                         .toUtf8());
    QVERIFY(window);
    HxPushFrameReader reader;
    reader.setName(name);
    QByteArray i420(size.width() * size.height() * 3 / 2, Qt::Uninitialized);
    // The settled scene: a picture that stays is grabbed no more, so the
    // last one after a while is it.
    bool converted = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        converted || (converted = reader.read(size, i420) == HxPushFrameReader::Converted), 10000);
    QTest::qWait(500);
    reader.read(size, i420);
    const Yuv red = yuvOf(qRgb(255, 0, 0)), white = yuvOf(qRgb(255, 255, 255));
    struct Probe
    {
        int x, y;
        Yuv expected;
    } probes[] = {{10, 90, white}, {60, 20, white}, {259, 160, white}, {310, 90, white},
                  {80, 10, red},   {160, 90, red},  {239, 170, red}};
    for (const Probe &p : probes) {
        const Yuv got = yuvAt(i420, size, p.x, p.y);
        QVERIFY2(near(got, p.expected),
                 qPrintable(QStringLiteral("(%1, %2): %3 %4 %5, expected %6 %7 %8")
                                .arg(p.x)
                                .arg(p.y)
                                .arg(got.y)
                                .arg(got.u)
                                .arg(got.v)
                                .arg(p.expected.y)
                                .arg(p.expected.u)
                                .arg(p.expected.v)));
    }
    m_scene.reset();
}

// While off, the source renders nothing of the item; switched on, its first
// pictures are of the item as it is by then, not as it was when the source
// last looked.
void tst_HxQuickLiveStream::videoSourceSwitchedOnLaterShowsTheItemAsItIsThen()
{
    const QSize size(320, 180);
    HxLiveConfigAdaptor config;
    const QString name = pushBlock(config, size);
    QQuickWindow *window = showScene(QStringLiteral(R"(
Window {
    width: 400; height: 300
    property alias square: square
    property alias source: source
    Rectangle { id: square; width: 100; height: 100; color: "#ff0000" }
    HxVideoSource {
        id: source
        sourceItem: square
        resolution: Qt.size(320, 180)
        memoryName: "%1"
    }
})")
                                         .arg(name)
                                         .toUtf8());
    QVERIFY(window);
    auto *square = m_scene->property("square").value<QQuickItem *>();
    auto *source = m_scene->property("source").value<QQuickItem *>();
    QVERIFY(square && source);
    HxPushFrameReader reader;
    reader.setName(name);
    QByteArray i420(size.width() * size.height() * 3 / 2, Qt::Uninitialized);
    const Yuv blue = yuvOf(qRgb(0, 0, 255)), white = yuvOf(qRgb(255, 255, 255));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const QColor &color : {QColor(Qt::green), QColor(Qt::blue)}) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        square->setProperty("color", color);
        QTRY_VERIFY_WITH_TIMEOUT(!swapped.isEmpty(), 5000); // shown while the source is off
    }
    QVERIFY(source->setProperty("active", true));
    bool converted = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        converted || (converted = reader.read(size, i420) == HxPushFrameReader::Converted), 10000);
    QVERIFY2(near(yuvAt(i420, size, 160, 90), blue),
             qPrintable(QString::number(yuvAt(i420, size, 160, 90).y)));
    QVERIFY(near(yuvAt(i420, size, 10, 90), white));
    m_scene.reset();
}

void tst_HxQuickLiveStream::videoSourceComposesTheOverlay_data()
{
    QTest::addColumn<bool>("covered");
    QTest::addColumn<bool>("native");
    QTest::newRow("alone") << false << false;
    // Something of the page over the camera keeps the whole page grabbed.
    QTest::newRow("covered") << true << false;
    // The camera's picture rendered in a native child window at its place,
    // the camera item in the page its background alone: its pictures come
    // from the child's grab and render no frame of the window.
    QTest::newRow("in a window of its own") << false << true;
}

// A camera view (its left half changes with every camera frame) in a red
// page: its pictures reach the pushed frame at its place, and while nothing
// covers it the page is grabbed again only when the page itself changed.
void tst_HxQuickLiveStream::videoSourceComposesTheOverlay()
{
    QFETCH(bool, covered);
    QFETCH(bool, native);
    const QSize size(320, 180);
    HxLiveConfigAdaptor config;
    const QString name = pushBlock(config, size);
    QQuickWindow *window = showScene(QStringLiteral(R"(
import HxQuick.Effects 1.0 as Effects
Window {
    width: 400; height: 300
    property alias page: page
    property alias source: source
    property alias nativeChild: nativeChild
    readonly property bool nativeView: %3
    Rectangle {
        id: page; width: 320; height: 180; color: "#ff0000"
        Rectangle {
            id: camera; x: 200; y: 20; width: 100; height: 60; clip: true; color: "#0000ff"
            property int frame: 0
            Rectangle { visible: !nativeView; width: 50; height: 60; color: camera.frame % 2 ? "#00ff00" : "#ffff00" }
            Rectangle { visible: !nativeView; x: 40; y: 70; width: 400; height: 400; color: "#ffffff" }
            Effects.HxNativeChild {
                id: nativeChild
                anchors.fill: parent
                active: nativeView
                Item {
                    Rectangle {
                        id: look; width: 100; height: 60; clip: true; color: "#0000ff"
                        Rectangle { width: 50; height: 60; color: camera.frame % 2 ? "#00ff00" : "#ffff00" }
                        Rectangle { x: 40; y: 70; width: 400; height: 400; color: "#ffffff" }
                    }
                    Effects.ShaderEffectSource {
                        id: grab
                        x: -width - 10
                        width: source.capturer.overlaySize.width
                        height: source.capturer.overlaySize.height
                        sourceItem: look
                        sourceRect: source.capturer.overlaySourceRect
                        textureSize: source.capturer.overlaySize
                        live: source.capturer.active && source.capturer.composing
                    }
                }
            }
        }
        Rectangle { visible: %2; x: 250; y: 40; width: 100; height: 100; color: "#ff00ff" }
        Timer { interval: 40; running: true; repeat: true; onTriggered: camera.frame++ }
    }
    HxVideoSource {
        id: source
        x: 400
        sourceItem: page
        overlayItem: camera
        overlayGrab: nativeView ? grab : null
        resolution: Qt.size(320, 180)
        memoryName: "%1"
        active: true
    }
})")
                                         .arg(name, covered ? QStringLiteral("true") : QStringLiteral("false"),
                                              native ? QStringLiteral("true") : QStringLiteral("false"))
                                         .toUtf8());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *page = m_scene->property("page").value<QQuickItem *>();
    auto *source = m_scene->property("source").value<QQuickItem *>();
    QVERIFY(page && source);
    auto *capturer = source->findChild<HxVideoCapturer *>();
    QVERIFY(capturer);
    auto *mirror = qobject_cast<HxShaderEffectSource *>(capturer->mirrorItem());
    QVERIFY(mirror);
    QTRY_COMPARE(capturer->isComposing(), !covered);
    auto *nativeChild = m_scene->property("nativeChild").value<QQuickItem *>();
    QVERIFY(nativeChild);
    QTRY_COMPARE(nativeChild->property("shown").toBool(), native);
    // From the overlay's first picture on (in its own window it comes a
    // frame of that window later than the page's).
    auto *overlay = qobject_cast<HxShaderEffectSource *>(capturer->overlayMirror());
    QVERIFY(overlay);
    if (!covered)
        QTRY_VERIFY(overlay->lastGrab() > 0);
    QSignalSpy windowFrames(window, &QQuickWindow::frameSwapped);

    // The page's grabs and the pushed frame's colours over about 1.5 s (some
    // 37 camera frames).
    HxPushFrameReader reader;
    reader.setName(name);
    QByteArray i420(size.width() * size.height() * 3 / 2, Qt::Uninitialized);
    QTest::qWait(100);
    reader.read(size, i420);
    QSet<qint64> pageGrabs;
    int greens = 0, yellows = 0, frames = 0;
    const Yuv red = yuvOf(qRgb(255, 0, 0)), blue = yuvOf(qRgb(0, 0, 255)), green = yuvOf(qRgb(0, 255, 0)),
              yellow = yuvOf(qRgb(255, 255, 0)), magenta = yuvOf(qRgb(255, 0, 255));
    QString wrong;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        QTest::qWait(10);
        pageGrabs.insert(mirror->lastGrab());
        if (reader.read(size, i420) != HxPushFrameReader::Converted)
            continue;
        ++frames;
        const Yuv left = yuvAt(i420, size, 224, 50);
        greens += near(left, green);
        yellows += near(left, yellow);
        // The camera's own right half, its child clipped at its edge, the
        // page around it, and what covers it.
        const struct
        {
            int x, y;
            Yuv expected;
        } probes[] = {{270, 30, blue}, {285, 26, blue}, {190, 50, red}, {310, 30, red},
                      {245, 100, red}, {100, 100, red}, {290, 60, covered ? magenta : blue}};
        for (const auto &p : probes) {
            if (!near(yuvAt(i420, size, p.x, p.y), p.expected))
                wrong += QStringLiteral("(%1, %2) ").arg(p.x).arg(p.y);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Every pushed frame has the camera's left half in one of its colours,
    // and both show up.
    QVERIFY2(frames >= 10 && greens + yellows == frames && greens > 0 && yellows > 0,
             qPrintable(QStringLiteral("%1 frames, %2 green, %3 yellow").arg(frames).arg(greens).arg(yellows)));
    if (covered)
        QVERIFY2(pageGrabs.size() >= 10, qPrintable(QString::number(pageGrabs.size())));
    else
        QVERIFY2(pageGrabs.size() <= 3, qPrintable(QString::number(pageGrabs.size())));
    // A camera picture in the page renders the window; in its own window it
    // renders that window alone.
    if (native)
        QVERIFY2(windowFrames.count() <= 3, qPrintable(QString::number(windowFrames.count())));
    else
        QVERIFY2(windowFrames.count() >= 10, qPrintable(QString::number(windowFrames.count())));

    // A change of the page itself is grabbed.
    page->setProperty("color", QColor(0, 255, 255));
    const Yuv cyan = yuvOf(qRgb(0, 255, 255));
    const auto pageIsCyan = [&] {
        reader.read(size, i420);
        return near(yuvAt(i420, size, 100, 100), cyan) && near(yuvAt(i420, size, 270, 30), blue);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(pageIsCyan(),
                              qPrintable(QStringLiteral("%1 %2 %3 / %4 %5 %6")
                                             .arg(yuvAt(i420, size, 100, 100).y)
                                             .arg(yuvAt(i420, size, 100, 100).u)
                                             .arg(yuvAt(i420, size, 100, 100).v)
                                             .arg(cyan.y)
                                             .arg(cyan.u)
                                             .arg(cyan.v)),
                              5000);
    m_scene.reset();
}

// A camera view that is not shown (as in a lesson without a camera) is not
// composed, and its grab asks the window for no frames: a still scene is
// rendered no more once its picture is pushed.
void tst_HxQuickLiveStream::videoSourceWithAHiddenOverlayLetsAStillSceneRest()
{
    const QSize size(320, 180);
    HxLiveConfigAdaptor config;
    const QString name = pushBlock(config, size);
    QQuickWindow *window = showScene(QStringLiteral(R"(
Window {
    width: 400; height: 300
    property alias source: source
    Rectangle {
        id: page; width: 320; height: 180; color: "#ff0000"
        Rectangle { id: camera; x: 200; y: 20; width: 100; height: 60; clip: true; color: "#0000ff"; opacity: 0 }
    }
    HxVideoSource {
        id: source
        x: 400
        sourceItem: page
        overlayItem: camera
        resolution: Qt.size(320, 180)
        memoryName: "%1"
        active: true
    }
})")
                                         .arg(name)
                                         .toUtf8());
    QVERIFY(window);
    HxPushFrameReader reader;
    reader.setName(name);
    QByteArray i420(size.width() * size.height() * 3 / 2, Qt::Uninitialized);
    auto *source = m_scene->property("source").value<QQuickItem *>();
    QVERIFY(source);
    auto *capturer = source->findChild<HxVideoCapturer *>();
    QVERIFY(capturer);
    // The condition is tried again after it held: the first frame counts.
    bool converted = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        converted || (converted = reader.read(size, i420) == HxPushFrameReader::Converted), 10000);
    QVERIFY(near(yuvAt(i420, size, 250, 50), yuvOf(qRgb(255, 0, 0))));
    QVERIFY(!capturer->isComposing());
    QTest::qWait(500);
    int frames = 0;
    const QMetaObject::Connection counting
        = connect(window, &QQuickWindow::afterAnimating, this, [&frames] { ++frames; });
    QTest::qWait(1000);
    disconnect(counting);
    QVERIFY2(frames <= 2, qPrintable(QString::number(frames)));
    m_scene.reset();
}

void tst_HxQuickLiveStream::videoSourceComposingPushesEveryPageChange_data()
{
    QTest::addColumn<QString>("moment");
    // The mark and the camera view shown in the same turn: the page stops
    // being live with the change still to render.
    QTest::newRow("with the hand-over") << QStringLiteral("handover");
    // Right after the pushed picture took a page grab, inside its interval.
    QTest::newRow("after a grab") << QStringLiteral("grab");
    // Right after a camera frame, at any phase of the grabs.
    QTest::newRow("after a camera frame") << QStringLiteral("camera");
}

// A page with a camera view as the lesson page has one (the camera's own
// picture off to the side, shown through an effect source) and a mark that
// comes and goes like the teacher's watermark: whenever the mark changes,
// the pushed picture shows it soon after, whatever the moment of the change.
void tst_HxQuickLiveStream::videoSourceComposingPushesEveryPageChange()
{
    QFETCH(QString, moment);
    const QSize size(320, 180);
    HxLiveConfigAdaptor config;
    const QString name = pushBlock(config, size);
    QQuickWindow *window = showScene(QStringLiteral(R"(
Window {
    width: 400; height: 300
    property alias page: page
    property alias camera: camera
    property alias source: source
    property bool marked: false
    property int frame: 0
    // Not of whole pixels, as the lesson's page: pushed through its own
    // effect source inside the frame's.
    Item {
        id: page; width: 319.5; height: 179.75
        Rectangle { anchors.fill: parent; color: "#31384c" }
        Rectangle { visible: marked; x: 17; y: 120; width: 60; height: 40; color: "#ffffff" }
        Rectangle {
            id: camera; x: 200; y: 20; width: 100; height: 60; clip: true; color: "#484d5c"
            opacity: 0
            Item {
                id: cameraItem; x: -100000; width: 160; height: 90
                Rectangle { anchors.fill: parent; color: frame % 2 ? "#00ff00" : "#ffff00" }
            }
            ShaderEffectSource { anchors.fill: parent; sourceItem: cameraItem }
        }
        Timer { interval: 66; running: true; repeat: true; onTriggered: frame++ }
    }
    HxVideoSource {
        id: source
        x: 400
        sourceItem: page
        overlayItem: camera
        resolution: Qt.size(320, 180)
        memoryName: "%1"
        active: true
    }
})")
                                         .arg(name)
                                         .toUtf8());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *camera = m_scene->property("camera").value<QQuickItem *>();
    auto *source = m_scene->property("source").value<QQuickItem *>();
    QVERIFY(camera && source);
    auto *capturer = source->findChild<HxVideoCapturer *>();
    QVERIFY(capturer);
    auto *mirror = qobject_cast<HxShaderEffectSource *>(capturer->mirrorItem());
    QVERIFY(mirror);
    HxPushFrameReader reader;
    reader.setName(name);
    QByteArray i420(size.width() * size.height() * 3 / 2, Qt::Uninitialized);
    const Yuv white = yuvOf(qRgb(255, 255, 255)), page = yuvOf(qRgb(0x31, 0x38, 0x4c));
    // The newest pushed picture shows the mark as asked, within 2 s.
    const auto pushes = [&](bool marked) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000) {
            reader.read(size, i420);
            if (near(yuvAt(i420, size, 40, 140), marked ? white : page))
                return true;
            QTest::qWait(5);
        }
        return false;
    };
    QVERIFY(pushes(false));
    if (moment != QLatin1String("handover")) {
        camera->setOpacity(1);
        QTRY_VERIFY(capturer->isComposing());
    }
    QString lost;
    for (int round = 0; round < 12; ++round) {
        const bool marked = round % 2 == 0;
        if (moment == QLatin1String("handover")) {
            // Shown and hidden again: both hand-overs, each with a change.
            m_scene->setProperty("marked", marked);
            camera->setOpacity(marked ? 1 : 0);
        } else {
            QElapsedTimer wait;
            wait.start();
            if (moment == QLatin1String("grab")) {
                const qint64 before = mirror->lastGrab();
                while (mirror->lastGrab() == before && wait.elapsed() < 2000)
                    QTest::qWait(1);
            } else {
                const int before = m_scene->property("frame").toInt();
                while (m_scene->property("frame").toInt() == before && wait.elapsed() < 2000)
                    QTest::qWait(1);
            }
            m_scene->setProperty("marked", marked);
        }
        if (!pushes(marked))
            lost += QStringLiteral("%1 (composing %2) ").arg(round).arg(capturer->isComposing());
        if (moment == QLatin1String("handover"))
            QTRY_COMPARE(capturer->isComposing(), marked);
        else
            QTest::qWait(QRandomGenerator::global()->bounded(120));
    }
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("lost in rounds ") + lost));
    m_scene.reset();
}

// What the live core does with the push frame block, here in the test: each
// new frame of the block goes to the push player's video sink.
void tst_HxQuickLiveStream::pushPlayerPushesVideoAndMicrophone()
{
    if (HxTestFfmpeg::ffprobeProgram().isEmpty())
        QSKIP("ffprobe is not installed");
    HxTestRtmpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString url = server.rtmpUrl(QStringLiteral("teacher"));
    HxLiveConfigAdaptor config;
    const QString name = pushBlock(config, QSize(640, 360));
    QVERIFY(!name.isEmpty());
    QQuickWindow *window = showScene(QStringLiteral(R"(
Window {
    width: 700; height: 400
    property alias push: push
    Rectangle {
        id: picture; width: 320; height: 240; color: "#2080ff"
        Rectangle { width: 40; height: 40; color: "yellow"; NumberAnimation on x { from: 0; to: 280; duration: 2000; loops: Animation.Infinite } }
    }
    HxVideoSource {
        sourceItem: picture
        resolution: Qt.size(640, 360)
        memoryName: "%1"
        active: true
    }
    HxPushPlayer {
        id: push
        width: 320; height: 180
        deviceName: "Virtual Microphone"
        resolution: Qt.size(640, 360)
        url: "%2"
    }
})")
                                         .arg(name, url)
                                         .toUtf8());
    QVERIFY(window);
    auto *player = m_scene->property("push").value<QQuickItem *>();
    QVERIFY(player);
    auto *stream = qobject_cast<HxPushStream *>(player->property("videoSink").value<QObject *>());
    auto *mixer = qobject_cast<HxAudioMixer *>(player->property("audioSink").value<QObject *>());
    auto *microphone = player->findChild<HxAudioCapturerSdk *>();
    QVERIFY(stream && mixer && microphone);
    QCOMPARE(microphone->deviceName(), QStringLiteral("Virtual Microphone"));
    QVERIFY(!stream->isActive() && !mixer->isActive() && !microphone->isActive());

    QVERIFY(player->setProperty("active", true));
    QVERIFY(stream->isActive() && mixer->isActive() && microphone->isActive());

    HxPushFrameReader reader;
    reader.setName(name);
    QByteArray i420(640 * 360 * 3 / 2, Qt::Uninitialized);
    QTimer feed;
    QElapsedTimer clock;
    clock.start();
    connect(&feed, &QTimer::timeout, this, [&] {
        if (reader.read(QSize(640, 360), i420) == HxPushFrameReader::Converted)
            stream->presentVideoEvent(nullptr, clock.elapsed(), i420.constData(), i420.size());
    });
    feed.start(40);
    QTRY_VERIFY_WITH_TIMEOUT(stream->isRunning(), 20000);

    // ffprobe runs beside the event loop, which keeps feeding the push.
    QProcess ffprobe;
    ffprobe.start(HxTestFfmpeg::ffprobeProgram(),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-rw_timeout"),
                   QStringLiteral("5000000"), QStringLiteral("-print_format"), QStringLiteral("json"),
                   QStringLiteral("-show_streams"), url});
    QTRY_VERIFY_WITH_TIMEOUT(ffprobe.state() == QProcess::NotRunning, 30000);
    const QByteArray output = ffprobe.readAllStandardOutput();
    QVERIFY2(ffprobe.exitCode() == 0, ffprobe.readAllStandardError().constData());
    const QJsonObject probe = QJsonDocument::fromJson(output).object();
    const QJsonObject video = HxTestFfmpeg::firstStream(probe, QStringLiteral("video"));
    const QJsonObject audio = HxTestFfmpeg::firstStream(probe, QStringLiteral("audio"));
    QCOMPARE(video.value(QLatin1String("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(video.value(QLatin1String("width")).toInt(), 640);
    QCOMPARE(video.value(QLatin1String("height")).toInt(), 360);
    QCOMPARE(audio.value(QLatin1String("codec_name")).toString(), QStringLiteral("aac"));

    QVERIFY(player->setProperty("active", false));
    QVERIFY(!stream->isActive() && !mixer->isActive() && !microphone->isActive());
    feed.stop();
    m_scene.reset();
}

QTEST_MAIN(tst_HxQuickLiveStream)
#include "tst_hxquicklivestream.moc"
