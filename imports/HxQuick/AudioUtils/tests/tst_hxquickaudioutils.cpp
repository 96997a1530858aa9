// The client's libraries link Qt Widgets, whose header makes qApp a
// QApplication cast, also inside QtTest's mouse helpers; this test runs a
// QGuiApplication, so qApp is the application it is.
#include <QApplication>
#undef qApp
// This has to stand before the QtTest header, whose inline helpers use the macro. QApplication is
// included first so that its include guard keeps a later include from defining the macro again.
#define qApp (static_cast<QGuiApplication *>(QCoreApplication::instance()))

// The audio-utility module under a private X server and sound server, with
// virtual cameras and the client's "HxQuick.Teacher" (live configuration and
// teacher kernel hosted as the client does). The sound server's own tools
// are the second party: paplay feeds a tone into the virtual microphone,
// parec listens on the virtual speaker, pactl lists what is recording or
// playing.
#include <hxteacherhost.h>

#include <hxaudiodevicefactory.h>
#include <hxcamera.h>
#include <hxliveconfig.h>
#include <hxwhitingconfig.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QtEndian>

#include <memory>

namespace {

// Entries are separated by semicolons and fields by bars: id, name, pixel formats, sizes, frame
// rates. cameraTab() and entryPanels() compare with these ids and names, and the parameters
// cameraTab() expects, 1280x720 at 15 in Format_YUV420P, must stay in the lists.
const char CameraList[] = "cam0|Camera A|Format_RGB32,Format_YUV420P|640x480,1280x720|30,15;"
                          "cam1|Camera B|Format_RGB32,Format_YUV420P|640x480,1280x720|30,15";

// Blocks for up to 10 s and returns the trimmed standard output, which is empty when the tool
// could not be started. For load-module the output is the index of the new module.
QString pactl(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Recording and playing streams of this process, as the sound server lists them.
int ourStreams(const char *kind)
{
    // The closing quote is part of the pattern, so process 12 does not match "123". Streams of
    // paplay and parec carry other process ids and are not counted. The kind is "source-outputs"
    // for recording and "sink-inputs" for playing.
    const QString pid
        = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    return pactl({QStringLiteral("list"), QString::fromLatin1(kind)}).count(pid);
}

// The indexes of those streams ("Source Output #12" and the like).
QStringList ourStreamIds(const char *kind)
{
    const QString pid
        = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    QStringList ids;
    // pactl separates its entries by blank lines, and the first line of an entry carries the
    // index. A stream that was closed and opened again has a new index, which shows a restart that
    // the bare count of 1 would hide.
    const QStringList sections
        = pactl({QStringLiteral("list"), QString::fromLatin1(kind)}).split(QStringLiteral("\n\n"));
    for (const QString &section : sections) {
        if (section.contains(pid))
            ids << section.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    return ids;
}

// Searches depth first through the visual children, the root included, and returns the first match
// or null. Many callers use the result at once, so an object name changed in the QML pages must be
// changed here too.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The peak of 16-bit samples of a WAV file's data, 0 when it is no WAV.
struct Wave
{
    // Stays false unless a data chunk is found whose size, like the RIFF size, fits the length of
    // the file.
    bool valid = false;
    int peak = 0;
};

// Walks the chunks until "data" and returns the default Wave when the file cannot be opened, is
// shorter than 44 bytes or has no RIFF and WAVE marks.
Wave readWave(const QString &path)
{
    QFile file(path);
    Wave wave;
    if (!file.open(QIODevice::ReadOnly))
        return wave;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return wave;
    // The header's sizes agree with the file: RIFF size and the data chunk.
    const quint32 riff = qFromLittleEndian<quint32>(bytes.constData() + 4);
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". A format chunk of 16 bytes
    // there takes the position from 12 to 36.
    int at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "data") {
            // For a file of 80044 bytes with its data chunk at 36, the RIFF size must be 80036 and
            // the data size 80000, as 36 + 8 + 80000 = 80044. A header whose sizes were not
            // brought up to date after recording fails here.
            wave.valid = riff == quint32(bytes.size() - 8) && at + 8 + qint64(size) == bytes.size();
            // The peak is taken up to the end of the file, whatever the header says. Samples are
            // widened to int before qAbs, because 32768 does not fit into 16 bits.
            for (qint64 i = at + 8; i + 1 < bytes.size(); i += 2)
                wave.peak = qMax(wave.peak, qAbs(int(qFromLittleEndian<qint16>(bytes.constData() + i))));
            return wave;
        }
        at += 8 + int(size);
    }
    return wave;
}

} // namespace

// The client's system monitor: the pages read these names only.
class MonitorValues : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int cpuValue MEMBER cpuValue NOTIFY changed)
    Q_PROPERTY(int mivonCpuValue MEMBER mivonCpuValue NOTIFY changed)
    Q_PROPERTY(int diskValue MEMBER diskValue NOTIFY changed)
    Q_PROPERTY(int ramValue MEMBER ramValue NOTIFY changed)
    Q_PROPERTY(double ramUsed MEMBER ramUsed NOTIFY changed)
    Q_PROPERTY(double mivonRamValue MEMBER mivonRamValue NOTIFY changed)
    Q_PROPERTY(double mivonRamUsed MEMBER mivonRamUsed NOTIFY changed)
    Q_PROPERTY(QString ip MEMBER ip NOTIFY changed)
    Q_PROPERTY(QString dns MEMBER dns NOTIFY changed)

public:
    // statisticsTexts() relies on these values: 7.5 is shown as "7.50G", 10 as "10%", and of the
    // three bars only the memory load of 85 is high enough for red.
    int cpuValue = 10, mivonCpuValue = 3, diskValue = 50, ramValue = 85;
    double ramUsed = 7.5, mivonRamValue = 4, mivonRamUsed = 512.7;
    QString ip = QStringLiteral("192.0.2.7"), dns = QStringLiteral("192.0.2.53");

Q_SIGNALS:
    // All properties share this signal. Assigning a member from C++ does not emit it, so the test
    // has to emit it after a change.
    void changed();
};

// The test functions run in the order of declaration and share one engine, one teacher host and
// the device library's process-wide objects. A selection made in one test is still there in the
// next, so most of them begin with resetSelection().
class tst_HxQuickAudioUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registeredTypes_data();
    void registeredTypes();
    void singletonsAreTheProcessWideObjects();
    void statisticsTexts_data();
    void statisticsTexts();
    void microphoneTabWithoutMicrophone();
    void microphoneTabWithoutSpeaker();
    void microphoneTabLoop();
    void speakerTabPlaysAndStops();
    void microphoneCheckWindow();
    void cameraTab();
    void settingsWindowInChinese();
    void entryPanels();
    void speakerCheckWindow();

private:
    QObject *create(const QByteArray &body, QString *error = nullptr);
    QObject *createFile(const QString &file, QString *error = nullptr);
    void resetSelection();

    HxTeacherHost m_teacher;
    MonitorValues m_monitor;
    // Created in initTestCase() and not with the test object, since the teacher's types and the
    // live configuration have to be ready first.
    std::unique_ptr<QQmlEngine> m_engine;
    // Holds the tone file that m_tone plays. Being declared before the process, the directory is
    // removed after the process object is gone.
    QTemporaryDir m_dir;
    QProcess m_tone;
    QStringList m_modules;
};

void tst_HxQuickAudioUtils::initTestCase()
{
    // The teacher host comes first: the replica awaited two lines below gets its values from it,
    // and the pages read that replica.
    QVERIFY(m_teacher.start());
    HxTeacherHost::registerTypes();
    QTRY_VERIFY(HxLiveConfigReplica::instance() && HxLiveConfigReplica::instance()->isInitialized());
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    // The pages look up "Monitor" by name in the root context, so it is set before any of them is
    // created.
    m_engine->rootContext()->setContextProperty(QStringLiteral("Monitor"), &m_monitor);
    // Two more microphones beside "VirtualMic", each with a feed of its own.
    for (const char *name : {"mic2", "mic3"}) {
        const QString n = QString::fromLatin1(name);
        // Each microphone takes two modules. A null sink such as "mic2feed" comes first, because
        // the source "mic2_in" is made from that sink's monitor. The upper-case description,
        // "MIC2", is the name by which the tests select the device.
        m_modules << pactl({"load-module", "module-null-sink", "sink_name=" + n + "feed",
                            "sink_properties=device.description=" + n.toUpper() + "Feed"});
        m_modules << pactl({"load-module", "module-remap-source", "master=" + n + "feed.monitor",
                            "source_name=" + n + "_in",
                            "source_properties=device.description=" + n.toUpper()});
    }
    QVERIFY(QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-y", "-f", "lavfi", "-i",
                               "sine=frequency=1000:sample_rate=48000:duration=60", "-ac", "2",
                               m_dir.filePath("tone.wav")})
            == 0);
    // Sound played into the sink "virt_mic" comes out of the microphone "VirtualMic". The tone
    // lasts 60 s from here, so microphoneTabLoop(), which needs to hear it, has to run within that
    // time. MIC2 and MIC3 get no signal.
    m_tone.start(QStringLiteral("paplay"), {QStringLiteral("--device=virt_mic"), m_dir.filePath("tone.wav")});
    QVERIFY(m_tone.waitForStarted());
    // Waits for VirtualMic, MIC2 and MIC3. The monitors of the new sinks must not appear in the
    // list, or the count would be higher.
    QTRY_COMPARE(HxAudioDeviceFactory::instance()->availableInputAudioDevices()->rowCount(), 3);
    // The speaker test sound lies beside the program.
    const QString music = QCoreApplication::applicationDirPath() + QStringLiteral("/speakerMusic");
    QVERIFY(QDir().mkpath(music));
    QVERIFY(QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-y", "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2",
                               music + QStringLiteral("/0.wav")})
            == 0);
}

// Killing and waiting here ends the tone before the QProcess object is destroyed, which would
// otherwise warn about a process still running.
void tst_HxQuickAudioUtils::cleanupTestCase()
{
    m_tone.kill();
    m_tone.waitForFinished();
}

// The caller owns the object and has to delete it before m_engine goes. When given, the error
// string is written on success too, and is then empty.
QObject *tst_HxQuickAudioUtils::create(const QByteArray &body, QString *error)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick 2.12\nimport HxQuick.AudioUtils 1.0\n" + body, QUrl());
    QObject *object = component.create();
    if (error)
        *error = component.errorString();
    return object;
}

// A page of the module's resources that is not registered.
QObject *tst_HxQuickAudioUtils::createFile(const QString &file, QString *error)
{
    // Importing the module through create() loads its plugin and registers its types before the
    // page is compiled. Without it the page could be the first thing to ask for them.
    std::unique_ptr<QObject> load(create("QtObject {}"));
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/HxQuick/AudioUtils/1.0/qml/") + file));
    QObject *object = component.create();
    if (error)
        *error = component.errorString();
    return object;
}

// The factory is one object for the whole process and keeps its selection between tests. An empty
// name means that no device is chosen, the starting point microphoneTabWithoutMicrophone() needs.
void tst_HxQuickAudioUtils::resetSelection()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    factory->setSelectedInputDeviceName(QString());
    factory->setSelectedOutputDeviceName(QString());
}

// An empty error means that the snippet must create an object. Any other text must occur in the
// error message, and no object may come out.
void tst_HxQuickAudioUtils::registeredTypes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("camera entry") << QByteArray(
        "HxCameraDeviceInfo { deviceId: \"cam9\"; deviceName: \"n\" }")
                                  << "";
    QTest::newRow("audio device") << QByteArray("HxAudioDeviceInfo {}") << "Internal Element.";
    // The camera singleton is known to QML as "HxCamera2", while the video output drops the 2 that
    // its file name carries.
    QTest::newRow("video output") << QByteArray("HxVideoOutput { camera: HxCamera2 }") << "";
    QTest::newRow("microphone panel") << QByteArray("HxMicrophoneEnterPage {}") << "";
    QTest::newRow("speaker panel") << QByteArray("HxSpeakerEnterPage {}") << "";
    QTest::newRow("camera panel") << QByteArray("HxCameraEnterPage {}") << "";
    // This page can still be opened by its resource path, which is what createFile() does.
    QTest::newRow("settings are not registered")
        << QByteArray("HxSettingsPage {}") << "HxSettingsPage is not a type";
}

void tst_HxQuickAudioUtils::registeredTypes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QString got;
    std::unique_ptr<QObject> object(create(body, &got));
    if (error.isEmpty()) {
        QVERIFY2(object, qPrintable(got));
    } else {
        QVERIFY(!object);
        QVERIFY2(got.contains(error), qPrintable(got));
    }
}

// Both singletons are the device library's own objects, shared by every
// engine, and an engine that ends does not take them along.
void tst_HxQuickAudioUtils::singletonsAreTheProcessWideObjects()
{
    // A second engine beside m_engine, so that the test can destroy one of them and still look at
    // the shared objects.
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    const QByteArray body = "QtObject { property var camera: HxCamera2; property var audio: HxAudioUtils }";
    QQmlComponent first(engine.get());
    first.setData("import QtQuick 2.12\nimport HxQuick.AudioUtils 1.0\n" + body, QUrl());
    std::unique_ptr<QObject> a(first.create());
    std::unique_ptr<QObject> b(create(body));
    QVERIFY(a && b);
    QCOMPARE(a->property("camera").value<QObject *>(), HxCamera::instance());
    QCOMPARE(b->property("camera").value<QObject *>(), HxCamera::instance());
    QCOMPARE(a->property("audio").value<QObject *>(), HxAudioDeviceFactory::instance());
    QCOMPARE(b->property("audio").value<QObject *>(), HxAudioDeviceFactory::instance());
    // A camera chosen in one window is the selection in the other.
    a->property("camera").value<QObject *>()->setProperty("selectedCameraId", QStringLiteral("cam1"));
    QCOMPARE(b->property("camera").value<QObject *>()->property("selectedCameraId").toString(),
             QStringLiteral("cam1"));
    // A QPointer turns null when its object is deleted, so it shows after the engine's end whether
    // the engine took the singletons with it.
    QPointer<QObject> camera = HxCamera::instance();
    QPointer<QObject> factory = HxAudioDeviceFactory::instance();
    // The object goes before the engine that created it.
    a.reset();
    engine.reset();
    QVERIFY(camera && factory);
    // The camera selection is process-wide and not covered by resetSelection(), so it is cleared
    // here.
    HxCamera::instance()->setSelectedCameraId(QString());
}

void tst_HxQuickAudioUtils::statisticsTexts_data()
{
    QTest::addColumn<int>("upFlow");
    QTest::addColumn<int>("downFlow");
    QTest::addColumn<double>("mivonRamUsed");
    QTest::addColumn<QString>("bandwidth");
    QTest::addColumn<QString>("memory");
    // The expected texts follow from bytes turned into bits and steps of 1024: 200000 * 8 /
    // 1048576 = 1.53 Mb/s and 20000 * 8 / 1024 = 156 Kb/s. The memory text drops the fraction, so
    // 512.7 becomes 512M and not 513M.
    QTest::newRow("200000 and 20000") << 200000 << 20000 << 512.7 << "1.53Mb/s(send)  156Kb/s(receive)"
                                      << "512M";
    // Here the values reach the next unit: 131072 * 8 is exactly 1048576, shown as 1.00Mb/s, and
    // 2048 / 1024 gives 2.00G. A flow of zero stays in Kb/s.
    QTest::newRow("nothing, big memory") << 0 << 131072 << 2048.0 << "0Kb/s(send)  1.00Mb/s(receive)"
                                         << "2.00G";
}

void tst_HxQuickAudioUtils::statisticsTexts()
{
    QFETCH(int, upFlow);
    QFETCH(int, downFlow);
    QFETCH(double, mivonRamUsed);
    QFETCH(QString, bandwidth);
    QFETCH(QString, memory);
    m_teacher.liveConfig->setUpFlow(upFlow);
    m_teacher.liveConfig->setDownFlow(downFlow);
    // The replica receives the values asynchronously. The page is created only after both have
    // arrived, because its texts are then compared at once, without waiting.
    QTRY_COMPARE(HxLiveConfigReplica::instance()->upFlow(), upFlow);
    QTRY_COMPARE(HxLiveConfigReplica::instance()->downFlow(), downFlow);
    m_monitor.mivonRamUsed = mivonRamUsed;
    emit m_monitor.changed();
    QString error;
    std::unique_ptr<QObject> page(createFile(QStringLiteral("HxStatisticsSettingPage.qml"), &error));
    auto *item = qobject_cast<QQuickItem *>(page.get());
    QVERIFY2(item, qPrintable(error));
    const auto text
        = [&](const char *name) { return findItem(item, QLatin1String(name))->property("text").toString(); };
    QCOMPARE(text("bandwidthText"), bandwidth);
    QCOMPARE(text("mivonRamText"), memory);
    QCOMPARE(text("ramText"), QStringLiteral("7.50G"));
    QCOMPARE(text("cpuText"), QStringLiteral("10%"));
    QCOMPARE(text("dnsText"), QStringLiteral("192.0.2.53"));
    QCOMPARE(text("ipText"), QStringLiteral("192.0.2.7"));
    // Memory load 85 with the processor at 10: only the memory bar is red.
    const auto fill = [&](const char *name) {
        // The bar's first visual child is the part that carries the colour. A changed order of
        // children in the page would make this read another item.
        return findItem(item, QLatin1String(name))->childItems().value(0)->property("color").value<QColor>();
    };
    QCOMPARE(fill("ramBar"), QColor("#ee533d"));
    QCOMPARE(fill("cpuBar"), QColor("#8ac963"));
    QCOMPARE(fill("diskBar"), QColor("#8ac963"));
}

void tst_HxQuickAudioUtils::microphoneTabWithoutMicrophone()
{
    resetSelection();
    QString error;
    std::unique_ptr<QObject> page(createFile(QStringLiteral("HxMicroSettingPage.qml"), &error));
    QVERIFY2(page, qPrintable(error));
    // The sound server has three microphones at this point, but without a saved selection the page
    // lists none and its check button stays disabled.
    QCOMPARE(page->property("devices").toList().size(), 0);
    auto *button = page->property("checkButton").value<QObject *>();
    QVERIFY(!button->property("enabled").toBool());
    QCOMPARE(page->property("combo").value<QObject *>()->property("displayText").toString(),
             QStringLiteral("no available microphone"));
    QCOMPARE(HxAudioDeviceFactory::instance()->inputVolume(), 1.0);
}

// No speaker selected: each 5 s recording is followed by the next at once,
// with nothing played; destroying the page mid-recording stops the
// microphone.
void tst_HxQuickAudioUtils::microphoneTabWithoutSpeaker()
{
    resetSelection();
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    factory->setSelectedInputDeviceName(QStringLiteral("MIC2"));
    QCOMPARE(factory->selectedOutputDeviceName(), QString());
    QString error;
    std::unique_ptr<QObject> page(createFile(QStringLiteral("HxMicroSettingPage.qml"), &error));
    QVERIFY2(page, qPrintable(error));
    const QStringList devices = page->property("devices").toStringList();
    // The saved microphone is listed first, followed by the other two.
    QCOMPARE(devices.value(0), QStringLiteral("MIC2"));
    QCOMPARE(devices.size(), 3);
    QVERIFY(QMetaObject::invokeMethod(page.get(), "startCheck"));
    QTRY_COMPARE(ourStreams("source-outputs"), 1);
    // Remembered to prove below that the microphone was opened anew. The number of streams is 1
    // both before and after.
    const QStringList first = ourStreamIds("source-outputs");
    const QDateTime started = QDateTime::currentDateTime();
    // Past the first 5 s: still recording, nothing ever played.
    while (started.msecsTo(QDateTime::currentDateTime()) < 6500) {
        QTest::qWait(250);
        QCOMPARE(ourStreams("sink-inputs"), 0);
    }
    // A new recording stream: the microphone was opened again.
    QCOMPARE(ourStreams("source-outputs"), 1);
    QVERIFY(ourStreamIds("source-outputs") != first);
    page.reset();
    QTRY_COMPARE(ourStreams("source-outputs"), 0);
    // The page was destroyed in the middle of a recording, yet the file's header must agree with
    // its length.
    QVERIFY(readWave(factory->testRecordWaveFile()).valid);
}

// With a speaker: 5 s from the microphone with the tone, the recording
// (whole, its header valid) played on the virtual speaker, then recording
// again once the playback has ended.
void tst_HxQuickAudioUtils::microphoneTabLoop()
{
    resetSelection();
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    factory->setSelectedInputDeviceName(QStringLiteral("MIC2"));
    factory->setSelectedOutputDeviceName(QStringLiteral("VirtualSpeaker"));
    QProcess listener;
    // parec records what the virtual speaker plays, as mono 16-bit samples, so each pair of bytes
    // read from it is one sample. It runs until it is killed at the end.
    listener.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=virt_out.monitor"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--channels=1"), QStringLiteral("--rate=8000")});
    QVERIFY(listener.waitForStarted());
    QString error;
    std::unique_ptr<QObject> page(createFile(QStringLiteral("HxMicroSettingPage.qml"), &error));
    QVERIFY2(page, qPrintable(error));
    const QStringList devices = page->property("devices").toStringList();
    // The check runs on the combo's device, here the one with the tone.
    auto *combo = page->property("combo").value<QObject *>();
    // The saved choice is MIC2, which is silent. Choosing VirtualMic in the combo gives the check
    // a signal and shows that the combo decides what is recorded.
    combo->setProperty("currentIndex", devices.indexOf(QStringLiteral("VirtualMic")));
    QVERIFY(QMetaObject::invokeMethod(page.get(), "startCheck"));
    QTRY_COMPARE(ourStreams("source-outputs"), 1);
    // A level above 5 shows that the tone arrives, not merely that a stream is open.
    QTRY_VERIFY_WITH_TIMEOUT(page->property("level").toInt() > 5, 10000);
    // The choice in the tab is not the saved choice.
    QCOMPARE(factory->selectedInputDeviceName(), QStringLiteral("MIC2"));
    // Throws away what the listener has heard so far, so that the peak below is measured on the
    // playback.
    listener.readAllStandardOutput();
    // The playback starts after the 5 s of recording, hence the longer limit. The microphone must
    // be closed by then, or it could record the speaker.
    QTRY_COMPARE_WITH_TIMEOUT(ourStreams("sink-inputs"), 1, 10000);
    QCOMPARE(ourStreams("source-outputs"), 0);
    // By now the recording is complete and being played. The peak above 1000 proves that the tone
    // was stored, since a silent file could be just as valid.
    const Wave recording = readWave(factory->testRecordWaveFile());
    QVERIFY(recording.valid);
    QVERIFY2(recording.peak > 1000, qPrintable(QString::number(recording.peak)));
    // Kept outside the polled expression: each poll reads only the bytes that are new, and the
    // peak grows over all of them.
    int peak = 0;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QByteArray pcm = listener.readAllStandardOutput();
                                 for (int i = 0; i + 1 < pcm.size(); i += 2)
                                     peak = qMax(peak,
                                                 qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
                                 return peak > 500;
                             }()),
                             6000);
    // The loop closes: after the playback the microphone is opened again.
    QTRY_COMPARE_WITH_TIMEOUT(ourStreams("source-outputs"), 1, 10000);
    // Destroyed mid-recording: nothing of ours records or plays.
    page.reset();
    QTRY_COMPARE(ourStreams("source-outputs"), 0);
    // The page stops the speaker too, and a playback that has reached its
    // end has let its stream go already.
    QTRY_COMPARE_WITH_TIMEOUT(ourStreams("sink-inputs"), 0, 2000);
    QVERIFY(readWave(factory->testRecordWaveFile()).valid);
    listener.kill();
    listener.waitForFinished();
}

// The test sound reaches the virtual speaker, and stopping ends it.
void tst_HxQuickAudioUtils::speakerTabPlaysAndStops()
{
    resetSelection();
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    factory->setSelectedOutputDeviceName(QStringLiteral("VirtualSpeaker"));
    QProcess listener;
    listener.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=virt_out.monitor"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--channels=1"), QStringLiteral("--rate=8000")});
    QVERIFY(listener.waitForStarted());
    QString error;
    std::unique_ptr<QObject> page(createFile(QStringLiteral("HxSpeakerSettingPage.qml"), &error));
    QVERIFY2(page, qPrintable(error));
    QCOMPARE(page->property("devices").toStringList().value(0), QStringLiteral("VirtualSpeaker"));
    // The tab does not leave this value behind: after the page has gone, the volume is expected at
    // 1.0 again.
    factory->setOutputVolume(0.5);
    QVERIFY(QMetaObject::invokeMethod(page.get(), "startCheck"));
    QTRY_COMPARE(ourStreams("sink-inputs"), 1);
    int peak = 0;
    // An open stream alone could be silent, so the samples heard on the speaker's monitor must
    // exceed 1000 as well.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QByteArray pcm = listener.readAllStandardOutput();
                                 for (int i = 0; i + 1 < pcm.size(); i += 2)
                                     peak = qMax(peak,
                                                 qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
                                 return peak > 1000;
                             }()),
                             10000);
    QVERIFY(QMetaObject::invokeMethod(page.get(), "stopCheck"));
    QTRY_COMPARE(ourStreams("sink-inputs"), 0);
    // Started a second time so that the page is destroyed while it plays. This is the other way to
    // end the sound, besides stopCheck().
    QVERIFY(QMetaObject::invokeMethod(page.get(), "startCheck"));
    QTRY_COMPARE(ourStreams("sink-inputs"), 1);
    page.reset();
    QTRY_COMPARE(ourStreams("sink-inputs"), 0);
    QCOMPARE(factory->outputVolume(), 1.0);
    listener.kill();
    listener.waitForFinished();
}

// Three microphones, the teacher cannot see the wave on any of them.
void tst_HxQuickAudioUtils::microphoneCheckWindow()
{
    resetSelection();
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    factory->setSelectedInputDeviceName(QStringLiteral("VirtualMic"));
    QString error;
    std::unique_ptr<QObject> object(createFile(QStringLiteral("HxMicrophoneCheckPage.qml"), &error));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY2(window, qPrintable(error));
    window->show();
    // The buttons below are pressed with mouse events, so the window has to be on the screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem *root = window->contentItem();
    const auto text
        = [&](const char *name) { return findItem(root, QLatin1String(name))->property("text").toString(); };
    // Clicks the middle of the button in window coordinates, so a button that is hidden, covered
    // or disabled does not react. The name must exist, as the item is used unchecked.
    const auto press = [&](const char *name) {
        QQuickItem *button = findItem(root, QLatin1String(name));
        QTest::mouseClick(window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    };
    const QStringList devices = object->property("devices").toStringList();
    QCOMPARE(devices.size(), 3);
    QCOMPARE(devices.first(), QStringLiteral("VirtualMic"));
    QCOMPARE(text("titleLine"), QStringLiteral("have 3 microphones, checking 1 microphone"));
    QCOMPARE(text("prompt"), QStringLiteral("Speak to the microphone\nCan you see the volume wave?"));
    QTRY_COMPARE(ourStreams("source-outputs"), 1);

    // The right button says that no wave was seen. It moves on to the next microphone and makes
    // that one the saved choice.
    press("rightButton");
    QCOMPARE(text("titleLine"), QStringLiteral("have 3 microphones, checking 2 microphone"));
    QTRY_COMPARE(factory->selectedInputDeviceName(), devices[1]);
    press("rightButton");
    QTRY_COMPARE(factory->selectedInputDeviceName(), devices[2]);
    // Still one stream after two changes: the microphone left behind has to be released.
    QTRY_COMPARE(ourStreams("source-outputs"), 1);
    // There is no fourth microphone, so this press ends the check, shows the closing texts and
    // stops the recording.
    press("rightButton");
    QCOMPARE(text("prompt"), QStringLiteral("All microphones checked"));
    QCOMPARE(text("leftButton"), QStringLiteral("recheck"));
    QCOMPARE(text("rightButton"), QStringLiteral("finish"));
    QCOMPARE(text("titleLine"), QString());
    QTRY_COMPARE(ourStreams("source-outputs"), 0);

    // Again from the first, which is the saved choice now: the third.
    press("leftButton");
    QCOMPARE(text("titleLine"), QStringLiteral("have 3 microphones, checking 1 microphone"));
    // The list is built anew with the saved choice in front. The local list was copied before the
    // check and still has the old order, so its third entry is now the first.
    QCOMPARE(object->property("devices").toStringList().first(), devices[2]);
    QTRY_COMPARE(ourStreams("source-outputs"), 1);
    // Closed mid-recording: nothing of ours records or plays any more.
    findItem(root, QStringLiteral("closeIcon"));
    // Closing only hides the window; the object lives on until the end of the test. The recording
    // must therefore stop on the close itself and not in a destructor.
    window->close();
    QTRY_COMPARE(ourStreams("source-outputs"), 0);
    QCOMPARE(ourStreams("sink-inputs"), 0);
}

// A running camera stays running when the tab opens; choosing another
// starts it with the picture-in-picture parameters.
void tst_HxQuickAudioUtils::cameraTab()
{
    HxCamera *camera = HxCamera::instance();
    camera->setSelectedCameraId(QStringLiteral("cam0"));
    camera->start(QStringLiteral("cam0"));
    QTRY_VERIFY(camera->isRunning());
    // Attached once the camera runs, so it counts only the changes that opening the tab might
    // cause. The expected number is 0.
    QSignalSpy restarts(camera, &HxCamera::statusChanged);
    QString error;
    std::unique_ptr<QObject> page(createFile(QStringLiteral("HxCameraSettingPage.qml"), &error));
    QVERIFY2(page, qPrintable(error));
    // The page's HxKernel is the client's teacher kernel.
    HxTeacherKernel *kernel = HxTeacherKernel::instance();
    QVERIFY(kernel);
    // The parameters checked after the choice are those of the picture-in-picture mode, so it is
    // switched on before the camera is chosen.
    kernel->liveConfig()->setPipLiveMode(true);
    const QVariantList devices = page->property("devices").toList();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.first().toMap().value("deviceName").toString(), QStringLiteral("Camera A"));
    // Gives an unwanted restart time to show itself before the camera's state is compared.
    QTest::qWait(300);
    QVERIFY(camera->isRunning());
    QCOMPARE(camera->playingCameraId(), QStringLiteral("cam0"));
    QCOMPARE(restarts.count(), 0);

    // A QML function without parameter types takes QVariant, so the index has to be passed as one.
    // Index 1 is "cam1", the second entry of CameraList.
    QVERIFY(QMetaObject::invokeMethod(page.get(), "choose", Q_ARG(QVariant, 1)));
    QCOMPARE(camera->selectedCameraId(), QStringLiteral("cam1"));
    // The selection changes at once, the picture only when the new camera has started, so these
    // two are awaited.
    QTRY_COMPARE(camera->playingCameraId(), QStringLiteral("cam1"));
    QTRY_VERIFY(camera->isRunning());
    QCOMPARE(camera->resolution(), QSize(1280, 720));
    QCOMPARE(camera->frameRate(), 15.0);
    QCOMPARE(camera->pixelFormat(), QStringLiteral("Format_YUV420P"));
    // The page goes first. The camera and the live mode are shared with the other tests and are
    // put back afterwards.
    page.reset();
    camera->stop();
    kernel->liveConfig()->setPipLiveMode(false);
}

// With the module's catalogue installed, as the client installs it: the
// window's texts are Chinese; only the current tab's page exists.
void tst_HxQuickAudioUtils::settingsWindowInChinese()
{
    QTranslator translator;
    // Loaded and installed before the window is created, so that its texts are translated from the
    // beginning.
    QVERIFY(translator.load(QStringLiteral(":/translations/HxAudioUtils_zh.qm")));
    QCoreApplication::installTranslator(&translator);
    QString error;
    std::unique_ptr<QObject> object(createFile(QStringLiteral("HxSettingsPage.qml"), &error));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY2(window, qPrintable(error));
    QCOMPARE(window->title(), QStringLiteral("设置"));
    QCOMPARE(findItem(window->contentItem(), QStringLiteral("tab3"))->property("text").toString(),
             QStringLiteral("统计"));
    QCOMPARE(window->height(), 400);
    QTRY_VERIFY(object->property("page").value<QObject *>());
    // Turns null when the tab's page is deleted, which is how the test sees that changing the tab
    // does not merely hide the old page.
    QPointer<QObject> microphoneTab = object->property("page").value<QObject *>();
    QVERIFY(microphoneTab->property("checkButton").isValid());
    // Tab 3 holds the statistics, and the window takes another size for it: the height goes from
    // 400 to 524.
    object->setProperty("currentIndex", 3);
    QCOMPARE(window->width(), 460);
    QCOMPARE(window->height(), 524);
    QTRY_VERIFY(!microphoneTab);
    // The new page may not be there yet, so the pointer is tested before the search, on each poll.
    QTRY_VERIFY(object->property("page").value<QQuickItem *>()
                && findItem(object->property("page").value<QQuickItem *>(), QStringLiteral("bandwidthText")));
    QVERIFY(findItem(object->property("page").value<QQuickItem *>(), QStringLiteral("bandwidthText"))
                ->property("text")
                .toString()
                .contains(QStringLiteral("(发送)")));
    // The window is destroyed while its catalogue is still installed, and the catalogue is then
    // removed so that the next tests see English texts.
    object.reset();
    QCoreApplication::removeTranslator(&translator);
}

// The microphone panel lists the factory's microphones with the tick on the
// selected one, and a click selects another; the camera panel names an
// unknown selected camera "default".
void tst_HxQuickAudioUtils::entryPanels()
{
    resetSelection();
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    factory->setSelectedInputDeviceName(QStringLiteral("VirtualMic"));
    QString error;
    // The aliases make both panels reachable from C++ as properties of the window. The panels need
    // a visible window to open in and to receive the click.
    std::unique_ptr<QObject> object(create(R"(
import QtQuick.Window 2.12
Window {
    width: 400; height: 500; visible: true
    property alias microphones: microphones
    property alias cameras: cameras
    HxMicrophoneEnterPage { id: microphones; y: 100 }
    HxCameraEnterPage { id: cameras; y: 100 }
})",
                                           &error));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY2(window, qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject *microphones = object->property("microphones").value<QObject *>();
    QVERIFY(QMetaObject::invokeMethod(microphones, "open"));
    QTRY_VERIFY(microphones->property("opened").toBool());
    const QVariantList rows = microphones->property("devices").toList();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(microphones->property("width").toInt(), 300);
    // The row is found by the device's name, since only the place of the selected microphone is
    // known. The index then gives the item's name, such as "deviceRow2".
    int target = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].toMap().value("deviceName").toString() == QLatin1String("MIC3"))
            target = i;
    }
    QVERIFY(target >= 0);
    QQuickItem *row = findItem(window->contentItem(), QStringLiteral("deviceRow%1").arg(target));
    QVERIFY(row);
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(100, row->height() / 2)).toPoint());
    QTRY_COMPARE(factory->selectedInputDeviceName(), QStringLiteral("MIC3"));
    QVERIFY(QMetaObject::invokeMethod(microphones, "close"));

    // No virtual camera has this id. The panel then lists three entries: the unknown one first,
    // named "default", and the two cameras of CameraList.
    HxCamera::instance()->setSelectedCameraId(QStringLiteral("cam7"));
    QObject *cameras = object->property("cameras").value<QObject *>();
    QVERIFY(QMetaObject::invokeMethod(cameras, "open"));
    const QVariantList entries = cameras->property("devices").toList();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.first().toMap().value("deviceId").toString(), QStringLiteral("cam7"));
    QCOMPARE(entries.first().toMap().value("deviceName").toString(), QStringLiteral("default"));
    HxCamera::instance()->setSelectedCameraId(QStringLiteral("cam1"));
    // After the selection has changed, the list is built again. The chosen camera now comes first
    // under its own name.
    QVERIFY(QMetaObject::invokeMethod(cameras, "rebuild"));
    QCOMPARE(cameras->property("devices").toList().first().toMap().value("deviceName").toString(),
             QStringLiteral("Camera B"));
    HxCamera::instance()->setSelectedCameraId(QString());
}

// Every speaker plays the test sound in turn; "can not" on the last ends the
// check and stops it, "can" closes the window with the speaker kept.
void tst_HxQuickAudioUtils::speakerCheckWindow()
{
    resetSelection();
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    factory->setSelectedOutputDeviceName(QStringLiteral("VirtualSpeaker"));
    QString error;
    std::unique_ptr<QObject> object(createFile(QStringLiteral("HxSpeakerCheckPage.qml"), &error));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY2(window, qPrintable(error));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->title(), QStringLiteral("Speaker check"));
    QCOMPARE(window->flags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QCOMPARE(window->modality(), Qt::ApplicationModal);
    QQuickItem *root = window->contentItem();
    const auto text
        = [&](const char *name) { return findItem(root, QLatin1String(name))->property("text").toString(); };
    const auto press = [&](const char *name) {
        QQuickItem *button = findItem(root, QLatin1String(name));
        QTest::mouseClick(window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    };
    const QStringList devices = object->property("devices").toStringList();
    // The null sinks that initTestCase() loads for the microphones are outputs too, so the texts
    // below are built from the actual number instead of a fixed one.
    QVERIFY(devices.size() >= 2);
    QCOMPARE(devices.first(), QStringLiteral("VirtualSpeaker"));
    QCOMPARE(text("titleLine"), QStringLiteral("have %1 speakers, checking 1 speaker").arg(devices.size()));
    QCOMPARE(text("prompt"), QStringLiteral("Can you hear voice?"));
    // Half a second after the device is chosen its test sound plays.
    QTRY_COMPARE(ourStreams("sink-inputs"), 1);
    // Starts at 1 because the first speaker is already being checked. The title counts from 1,
    // hence i + 1: the second speaker has index 1 and is shown as 2.
    for (int i = 1; i < devices.size(); ++i) {
        press("rightButton");
        QTRY_COMPARE(factory->selectedOutputDeviceName(), devices[i]);
        QCOMPARE(text("titleLine"),
                 QStringLiteral("have %1 speakers, checking %2 speaker").arg(devices.size()).arg(i + 1));
    }
    press("rightButton");
    QCOMPARE(text("prompt"), QStringLiteral("All speakers checked"));
    QCOMPARE(text("leftButton"), QStringLiteral("recheck"));
    QTRY_COMPARE(ourStreams("sink-inputs"), 0);
    // The same button has two meanings: "recheck" on the closing page, and "can" once the check
    // runs again.
    press("leftButton");
    QCOMPARE(text("leftButton"), QStringLiteral("can"));
    QTRY_COMPARE(ourStreams("sink-inputs"), 1);
    press("leftButton");
    QTRY_VERIFY(!window->isVisible());
    QTRY_COMPARE(ourStreams("sink-inputs"), 0);
    // The check made the last speaker the saved choice, and the recheck began with it. Answering
    // "can" there keeps it.
    QCOMPARE(factory->selectedOutputDeviceName(), devices.last());
}

// The camera list is put into the environment first, before the application and any use of
// HxCamera, so that the library finds the virtual cameras when it looks for them.
int main(int argc, char **argv)
{
    qputenv("HX_CAMERA_VIRTUAL", CameraList);
    QGuiApplication app(argc, argv);
    tst_HxQuickAudioUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxquickaudioutils.moc"
