/*
 * Exercises the audio device factory singleton against a live sound server that pactl() controls.
 * initTestCase() loads the extra microphone and starts a tone for the recording tests; each test
 * then works on the object from HxAudioDeviceFactory::instance(), which cleanup() deletes again.
 * Device events come either from direct calls of the factory's slots or from real changes on the
 * server, and the latter need polling because they arrive through the event loop. HxAudioConfig
 * outlives the factory, so a test that wants a certain saved name sets it before it first asks for
 * the factory.
 */
#include "hxaudioconfig.h"
#include "hxaudiodevicefactory.h"
#include "hxaudiotest.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace hxaudiotest;

// The passive column of selectionPolicy_data() has this type, and QtTest accepts only types known
// to the metatype system as columns.
Q_DECLARE_METATYPE(QList<bool>)

// The factory on the sandbox's sound server, with a second microphone
// "SecondMic" (source "mic2_in") next to "VirtualMic".
class TestAudioDeviceFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls the test slots in the order declared here, initTestCase() once before them and
    // cleanup() after each function and each data row.
    void initTestCase();
    void cleanup();
    void listsModelsAndDefaults();
    void firstRunSelectsDefaultsAndSavesThem();
    void savedDeviceMissingAtStartTakesTheDefault();
    void selectionPolicy_data();
    void selectionPolicy();
    void hotPlugSignalOrder();
    void defaultChangeFromTheServer();
    void microphoneTest();
    void startWithUnknownOrInactiveNameDoesNothing();
    void volumes();

private:
    QString addSecondMic();
    QTemporaryDir m_dir;
    // What pactl printed when the remap module was loaded. hotPlugSignalOrder() unloads the
    // microphone by it and stores the new value after loading it again.
    QString m_remapModule;
    // A member, so the player process can run as long as the test object lives; the QProcess
    // destructor kills it if it is still running.
    QProcess m_player;
};

// Remaps the monitor of the mic2 sink into a source of its own, so that sink has to exist first.
// Returns pactl's answer, which unload-module takes later; initTestCase() treats an empty one as a
// failure.
QString TestAudioDeviceFactory::addSecondMic()
{
    return pactl({"load-module", "module-remap-source", "master=mic2.monitor", "source_name=mic2_in",
                  "source_properties=device.description=SecondMic"});
}

void TestAudioDeviceFactory::initTestCase()
{
    // QSignalSpy can only record arguments whose type is registered with the metatype system.
    qRegisterMetaType<HxAudio::State>();
    QVERIFY(!pactl({"load-module", "module-null-sink", "sink_name=mic2",
                    "sink_properties=device.description=SecondMicFeed"})
                 .isEmpty());
    m_remapModule = addSecondMic();
    QVERIFY(!m_remapModule.isEmpty());
    QVERIFY(makeTone(m_dir.filePath("tone.wav"), 60));
    // microphoneTest() waits for a level above 0.06 from VirtualMic, which silence would not give.
    QVERIFY(play(&m_player, m_dir.filePath("tone.wav"), "virt_mic"));
}

// The factory goes first, so none is alive to react when the saved names are cleared and the
// default source is put back. Blank names make the next factory start as on a first run.
void TestAudioDeviceFactory::cleanup()
{
    delete HxAudioDeviceFactory::instance();
    HxAudioConfig::instance()->setUserSelectedInputDeviceName(QString());
    HxAudioConfig::instance()->setUserSelectedOutputDeviceName(QString());
    pactl({"set-default-source", "virt_mic_in"});
}

void TestAudioDeviceFactory::listsModelsAndDefaults()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QVERIFY(factory->isNotificationRegistered());
    QAbstractListModel *inputs = factory->inputAudioDevices();
    // VirtualMic and SecondMic. Monitors such as mic2.monitor, which the second one is built on,
    // do not count as inputs.
    QCOMPARE(inputs->rowCount(), 2);
    QCOMPARE(inputs->roleNames().value(Qt::UserRole + 2), QByteArray("modelData"));
    QCOMPARE(inputs->roleNames().value(Qt::UserRole + 1), QByteArray("indexData"));
    auto *first = inputs->index(0, 0).data(Qt::UserRole + 2).value<HxAudioDeviceInfo *>();
    QVERIFY(first);
    QCOMPARE(first->deviceName(), QString("VirtualMic"));
    // VirtualSpeaker, VirtualMicFeed and the SecondMicFeed sink from initTestCase().
    QCOMPARE(factory->outputAudioDevices()->rowCount(), 3);
    QCOMPARE(factory->availableInputAudioDevices()->rowCount(), 2);
    QCOMPARE(factory->availableOutputAudioDevices()->rowCount(), 3);
    QString name;
    // Called by name through the meta-object, as QML does, so value() has to stay invokable.
    QMetaObject::invokeMethod(factory->availableOutputAudioDevices(), "value", Q_RETURN_ARG(QString, name),
                              Q_ARG(int, 0));
    QCOMPARE(name, QString("VirtualSpeaker"));
    // Row 7 is past the three rows. The variable still holds "VirtualSpeaker" from the call above,
    // so the comparison passes only if the call succeeds and returns an empty string.
    QMetaObject::invokeMethod(factory->availableOutputAudioDevices(), "value", Q_RETURN_ARG(QString, name),
                              Q_ARG(int, 7));
    QCOMPARE(name, QString());

    QCOMPARE(factory->defaultInputAudioDevice()->deviceId(), QString("virt_mic_in"));
    QCOMPARE(factory->defaultOutputAudioDevice()->deviceName(), QString("VirtualSpeaker"));
    QCOMPARE(factory->defaultDevice(HxAudio::InputMode), factory->defaultInputAudioDevice());
    // A mode that is neither input nor output has no default and gives a null pointer.
    QCOMPARE(factory->defaultDevice(HxAudio::OtherMode), nullptr);

    // An unplugged microphone leaves the active view, not the full list.
    factory->slot_deviceStateChanged("mic2_in", "unplugged");
    // The slot was called by hand, so only the factory's record of the state changed; the server
    // still has the source.
    QCOMPARE(factory->availableInputAudioDevices()->rowCount(), 1);
    QCOMPARE(inputs->rowCount(), 2);
    factory->slot_deviceStateChanged("mic2_in", "active");
    QCOMPARE(factory->availableInputAudioDevices()->rowCount(), 2);

    QCOMPARE(HxAudioDeviceFactory::testPalyWaveFile(),
             QCoreApplication::applicationDirPath() + "/speakerMusic/0.wav");
    const QFileInfo record(HxAudioDeviceFactory::testRecordWaveFile());
    QCOMPARE(record.fileName(), QString("hxrecordtest.wav"));
    QCOMPARE(record.absolutePath(), QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).absoluteFilePath());
    // The mask leaves only the two read bits, and an empty result means that neither the group nor
    // others can read the directory of the recording.
    QCOMPARE(QFileInfo(record.absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
}

// With both saved names blank, the server's defaults become the selection and reach the settings
// file; a later choice by the user replaces the saved name.
void TestAudioDeviceFactory::firstRunSelectsDefaultsAndSavesThem()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QCOMPARE(factory->selectedInputDeviceName(), QString("VirtualMic"));
    QCOMPARE(factory->selectedOutputDeviceName(), QString("VirtualSpeaker"));
    // The camera choice shares the settings file with the audio names, so the test checks that all
    // three values end up there together.
    HxAudioConfig::instance()->setUserSelectedCameraName("/dev/video7");
    QSignalSpy changed(factory, &HxAudioDeviceFactory::selectedOutputDeviceNameChanged);
    factory->setSelectedOutputDeviceName("VirtualMicFeed");
    QCOMPARE(changed.count(), 1);
    // False marks a change asked for through the setter, true one the factory made by itself.
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    factory->setSelectedOutputDeviceName("VirtualMicFeed");
    QCOMPARE(changed.count(), 1);

    QCOMPARE(HxAudioConfig::fileName(),
             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/selectedDevices.ini");
    // The file may be written only after the setters have returned, hence the polling here and for
    // the speaker name.
    QTRY_VERIFY(QFile::exists(HxAudioConfig::fileName()));
    QTRY_COMPARE(
        QSettings(HxAudioConfig::fileName(), QSettings::IniFormat).value("config/speakerName").toString(),
        QString("VirtualMicFeed"));
    QSettings file(HxAudioConfig::fileName(), QSettings::IniFormat);
    QCOMPARE(file.value("config/microphoneName").toString(), QString("VirtualMic"));
    QCOMPARE(file.value("config/cmaraId").toString(), QString("/dev/video7"));
    // cleanup() resets only the two audio names, so the camera name has to be cleared here.
    HxAudioConfig::instance()->setUserSelectedCameraName(QString());
}

// A saved name that matches no device is replaced by the default, in the config too, so "GoneMic"
// is forgotten. The output shows the other case: a saved device that is present wins over the
// default VirtualSpeaker.
void TestAudioDeviceFactory::savedDeviceMissingAtStartTakesTheDefault()
{
    HxAudioConfig::instance()->setUserSelectedInputDeviceName("GoneMic");
    HxAudioConfig::instance()->setUserSelectedOutputDeviceName("VirtualMicFeed");
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QCOMPARE(factory->selectedInputDeviceName(), QString("VirtualMic"));
    QCOMPARE(HxAudioConfig::instance()->userSelectedInputDeviceName(), QString("VirtualMic"));
    QCOMPARE(factory->selectedOutputDeviceName(), QString("VirtualMicFeed"));
}

// Each row saves a microphone name, starts a factory, replays the events and gives the result. The
// passive column has one entry for each change of the selection, in order; refreshes counts
// sig_refreshInputCheckList.
void TestAudioDeviceFactory::selectionPolicy_data()
{
    // events: "unplug:<id>", "plug:<id>", "default:<id>", "select:<name>"
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QList<bool>>("passive");
    QTest::addColumn<int>("refreshes");

    QTest::newRow("unplug the selected, another is default")
        << "SecondMic" << QStringList {"unplug:mic2_in"} << "VirtualMic" << QList<bool> {true} << 1;
    // The blank name has become VirtualMic at the start, so the selection does not move, but the
    // list changed and one refresh is still due.
    QTest::newRow("unplug an unselected microphone")
        << "" << QStringList {"unplug:mic2_in"} << "VirtualMic" << QList<bool> {} << 1;
    // The default still names the unplugged microphone, so there is nothing to move to yet: no
    // change, no refresh, and the old name stays until the server names another default.
    QTest::newRow("unplug the selected default, another remains")
        << "" << QStringList {"unplug:virt_mic_in"} << "VirtualMic" << QList<bool> {} << 0;
    // Same start as the row above; the default event completes the move and brings the one change
    // and the one refresh.
    QTest::newRow("then the new default takes over")
        << "" << QStringList {"unplug:virt_mic_in", "default:mic2_in"} << "SecondMic" << QList<bool> {true}
        << 1;
    // The first event leaves VirtualMic selected, the second leaves no microphone and so an empty
    // name. Both fall into one burst, which gives one refresh, not two.
    QTest::newRow("unplug the last microphone")
        << "" << QStringList {"unplug:mic2_in", "unplug:virt_mic_in"} << "" << QList<bool> {true} << 1;
    // Every change of the selection is saved, so a returning microphone does
    // not take it back.
    QTest::newRow("a returning microphone") << "SecondMic" << QStringList {"unplug:mic2_in", "plug:mic2_in"}
                                            << "VirtualMic" << QList<bool> {true} << 1;
    // A choice by the user changes no device, so the list needs no refresh.
    QTest::newRow("chosen by the user")
        << "" << QStringList {"select:SecondMic"} << "SecondMic" << QList<bool> {false} << 0;
}

void TestAudioDeviceFactory::selectionPolicy()
{
    QFETCH(QString, saved);
    QFETCH(QStringList, events);
    QFETCH(QString, selected);
    QFETCH(QList<bool>, passive);
    QFETCH(int, refreshes);
    HxAudioConfig::instance()->setUserSelectedInputDeviceName(saved);
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    // The spies attach after the factory exists, so the selection made at its start is not
    // counted.
    QSignalSpy changes(factory, &HxAudioDeviceFactory::selectedInputDeviceNameChanged);
    QSignalSpy refresh(factory, &HxAudioDeviceFactory::sig_refreshInputCheckList);
    for (const QString &event : events) {
        const QString kind = event.section(':', 0, 0);
        // Takes all that follows the first colon: "unplug:mic2_in" gives the kind "unplug" and the
        // argument "mic2_in". For "select" the argument is a device name, not an id.
        const QString arg = event.section(':', 1);
        if (kind == "unplug")
            factory->slot_deviceStateChanged(arg, "unplugged");
        else if (kind == "plug")
            factory->slot_deviceStateChanged(arg, "active");
        else if (kind == "default")
            factory->slot_defaultDeviceChanged(arg, HxAudio::InputMode);
        else
            factory->setSelectedInputDeviceName(arg);
    }
    QCOMPARE(factory->selectedInputDeviceName(), selected);
    QList<bool> seen;
    for (const QList<QVariant> &args : changes)
        seen << args.at(0).toBool();
    QCOMPARE(seen, passive);
    // The refresh comes from a timer, so its count is final only after a wait well beyond the
    // delay of about 100 ms.
    QTest::qWait(300);
    // One refresh per burst: each evaluation restarts the same timer.
    QCOMPARE(refresh.count(), refreshes);
    // The config follows the selection in every row, down to the empty name when no microphone is
    // left.
    QCOMPARE(HxAudioConfig::instance()->userSelectedInputDeviceName(), selected);
}

// Removes the selected microphone from the server during a recording, then brings it back, and
// checks the order of the signals as a listener sees it.
void TestAudioDeviceFactory::hotPlugSignalOrder()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    // Done before the handlers are connected, so this choice does not show up in the order list.
    factory->setSelectedInputDeviceName("SecondMic");
    QStringList order;
    QElapsedTimer clock;
    qint64 lostAt = 0, refreshAt = 0;
    connect(factory, &HxAudioDeviceFactory::sig_recordingDeviceLost, this,
            [&](const QString &name) { order << "recording lost " + name; });
    // Reading the name inside the handler shows that the new selection is in place before the
    // signal goes out. The bool is printed as a number, so a passive change ends in 1.
    connect(factory, &HxAudioDeviceFactory::selectedInputDeviceNameChanged, this, [&](bool passive) {
        order << QString("selected %1 %2").arg(factory->selectedInputDeviceName()).arg(passive);
    });
    connect(factory, &HxAudioDeviceFactory::sig_microphoneDeviceLost, this, [&](const QString &name) {
        order << "lost " + name;
        // Overwritten by each lost signal, so the gap checked below runs from the last one to the
        // refresh.
        lostAt = clock.elapsed();
    });
    connect(factory, &HxAudioDeviceFactory::sig_microphoneDeviceAdd, this,
            [&](const QString &name) { order << "add " + name; });
    connect(factory, &HxAudioDeviceFactory::sig_refreshInputCheckList, this, [&] {
        order << "refresh";
        refreshAt = clock.elapsed();
    });
    QSignalSpy states(factory, &HxAudioDeviceFactory::sig_inputStateChanged);
    factory->start("SecondMic", m_dir.filePath("second.wav"));
    clock.start();
    pactl({"unload-module", m_remapModule});
    QTRY_VERIFY2(order.contains("refresh"), qPrintable(order.join(", ")));
    QCOMPARE(order,
             (QStringList {"recording lost SecondMic", "selected VirtualMic 1", "lost SecondMic",
                           "lost SecondMic", "refresh"}));
    // The refresh has to trail the last loss by a delay, which lets a burst of events end in a
    // single refresh.
    QVERIFY2(refreshAt - lostAt >= 90, qPrintable(QString::number(refreshAt - lostAt)));
    // Losing the device stops its recording and reports that once.
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<HxAudio::State>(), HxAudio::StoppedState);
    // Only the remapped source went away; the mic2 sink is still loaded, so there are still three
    // outputs.
    QCOMPARE(factory->inputAudioDevices()->rowCount(), 1);
    QCOMPARE(factory->outputAudioDevices()->rowCount(), 3);

    order.clear();
    m_remapModule = addSecondMic();
    QTRY_VERIFY(order.contains("refresh"));
    // No "selected" entry: VirtualMic was saved when it took over, so the returning microphone
    // does not win the selection back.
    QCOMPARE(order, (QStringList {"add SecondMic", "refresh"}));
    QCOMPARE(factory->inputAudioDevices()->rowCount(), 2);
}

// The change is made on the server and reaches the factory as an event. cleanup() restores
// virt_mic_in as the default for the tests that follow.
void TestAudioDeviceFactory::defaultChangeFromTheServer()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QSignalSpy defaults(factory, &HxAudioDeviceFactory::sig_defaultMicorphoneChanged);
    pactl({"set-default-source", "mic2_in"});
    QTRY_COMPARE(defaults.count(), 1);
    QCOMPARE(defaults.at(0).at(0).toString(), QString("SecondMic"));
    QCOMPARE(defaults.at(0).at(1).toString(), QString("mic2_in"));
    QCOMPARE(factory->defaultInputAudioDevice()->deviceId(), QString("mic2_in"));
    // The saved microphone is present, so the selection stays.
    QCOMPARE(factory->selectedInputDeviceName(), QString("VirtualMic"));
}

// Records from a microphone that was muted on purpose, follows the level signals, and checks the
// finished file and what becomes of it when the application quits.
void TestAudioDeviceFactory::microphoneTest()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QSignalSpy levels(factory, &HxAudioDeviceFactory::sig_inputdbChanged);
    QSignalSpy states(factory, &HxAudioDeviceFactory::sig_inputStateChanged);
    pactl({"set-source-mute", "virt_mic_in", "1"});
    const QString file = HxAudioDeviceFactory::testRecordWaveFile();
    factory->start("VirtualMic", file);
    // Read right after start(), without polling, so the unmuting has to be done by the time that
    // call returns.
    QCOMPARE(pactl({"get-source-mute", "virt_mic_in"}), QString("Mute: no"));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(levels.begin(), levels.end(),
                                         [](const QList<QVariant> &a) { return a.at(0).toDouble() > 0.06; }),
                             10000);
    // Starting a recording sends no state signal; only its end does.
    QCOMPARE(states.count(), 0);
    factory->stop("VirtualMic");
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<HxAudio::State>(), HxAudio::StoppedState);
    // A last level of zero lets a level meter fall back when the recording ends.
    QCOMPARE(levels.last().at(0).toDouble(), 0.0);
    const QJsonObject stream = probeAudio(file).value("streams").toArray().first().toObject();
    QCOMPARE(stream.value("codec_name").toString(), QString("pcm_s16le"));
    // Whole 4-byte frames must follow the 46-byte header. As 46 % 4 is 2, a size of 4046 passes
    // and 4047 does not.
    QCOMPARE(QFileInfo(file).size() % 4, 46 % 4);

    // The end of the event loop takes the recording with it, a running one
    // included.
    factory->start("VirtualMic", file);
    QTRY_VERIFY(QFileInfo(file).size() > 46);
    // A quit() before exec() has no effect, so the zero timer delays it until the loop runs.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    QVERIFY(!QFile::exists(file));
    // The recording cut off by the quit reports its stop as well, as the second state signal.
    QCOMPARE(states.count(), 2);
}

// Neither a name that matches no device nor a device that is present but disabled may create a
// file or send a state signal, on start() or on stop().
void TestAudioDeviceFactory::startWithUnknownOrInactiveNameDoesNothing()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QSignalSpy inStates(factory, &HxAudioDeviceFactory::sig_inputStateChanged);
    QSignalSpy outStates(factory, &HxAudioDeviceFactory::sig_outputStateChanged);
    const QString file = m_dir.filePath("nothing.wav");
    factory->start("NoSuchDevice", file);
    factory->slot_deviceStateChanged("mic2_in", "disabled");
    factory->start("SecondMic", file);
    factory->stop("SecondMic");
    factory->stop("NoSuchDevice");
    // Gives a late signal or a late file the time to show up before the counts are checked.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(inStates.count(), 0);
    QCOMPARE(outStates.count(), 0);
}

void TestAudioDeviceFactory::volumes()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QSignalSpy input(factory, &HxAudioDeviceFactory::inputVolumeChanged);
    QSignalSpy output(factory, &HxAudioDeviceFactory::outputVolumeChanged);
    factory->setInputVolume(1.0);
    factory->setOutputVolume(1.0);
    // Both volumes start at 1.0, so setting that value again is no change and sends nothing.
    QCOMPARE(input.count(), 0);
    QCOMPARE(output.count(), 0);
    factory->setInputVolume(0.5);
    factory->setOutputVolume(0.25);
    QCOMPARE(input.count(), 1);
    QCOMPARE(output.count(), 1);
    QCOMPARE(factory->inputVolume(), 0.5);
    QCOMPARE(factory->outputVolume(), 0.25);
    factory->start("VirtualMic", m_dir.filePath("volume.wav"));
    // The stream is listed only while it records, so the query sits between start() and stop().
    // The volume was set before the start, so a new stream has to take it over; the cube root of
    // 0.5 is about 0.794.
    const QString outputs = pactl({"list", "source-outputs"});
    // Half the amplitude is 79% on the server's cubic volume scale.
    QVERIFY2(outputs.contains("79%"), qPrintable(outputs));
    factory->stop("VirtualMic");
}

// Creates a QCoreApplication, which applicationDirPath() and the event loop need, but no GUI.
QTEST_GUILESS_MAIN(TestAudioDeviceFactory)
#include "tst_hxaudiodevicefactory.moc"
