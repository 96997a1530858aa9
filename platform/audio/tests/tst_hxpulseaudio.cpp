/*
 * Checks the audio library against a running PulseAudio server that must already hold the sinks
 * virt_out and virt_mic and the source virt_mic_in, with virt_out and virt_mic_in as defaults. The
 * pactl program acts as a second client: it changes or reads the server's state, and the tests
 * compare that with what the library reports. The two streaming tests play a tone into virt_mic
 * and record it from virt_mic_in, so the server has to carry sound from one to the other. All
 * tests share this one server, so those that load modules, move the default sink or mute the
 * source put things back at their end.
 */
#include "hxpulseaudio.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace HxPulse;

namespace {

// Blocks until pactl exits, for at most ten seconds, so a test can go on as soon as the server has
// answered. Only standard output comes back: for load-module that is the new module's index, which
// the tests hand to unload-module later, and a command that fails gives an empty string.
QString pactl(const QStringList &args)
{
    QProcess process;
    process.start("pactl", args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Keeps the order of the list, so comparing the result checks the order of the endpoints as well
// as their presence.
QStringList ids(const QList<Endpoint> &list)
{
    QStringList result;
    for (const Endpoint &e : list)
        result << e.id;
    return result;
}

// A 1 kHz tone made by ffmpeg, played into a sink by a second client.
bool playTone(QProcess *player, const QString &file, const QString &sink, const QStringList &options = {})
{
    // execute() returns only when ffmpeg has ended, so the file is complete before paplay opens
    // it. A program that cannot be started gives a negative value, which also counts as failure
    // here.
    if (QProcess::execute("ffmpeg",
                          {"-v", "error", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=1000:sample_rate=48000:duration=10", "-ac", "2", file})
        != 0)
        return false;
    // The player runs on in the background and belongs to the caller, who has to kill it. True
    // means that the process has started, not that sound has reached the sink, so the tests still
    // wait for the tone.
    player->start("paplay", QStringList {"--device=" + sink, file} + options);
    return player->waitForStarted();
}

} // namespace

class TestPulseAudio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endpointsAreSourcesAndSinksWithoutMonitors();
    void defaultsComeFromTheServer();
    void formatRule_data();
    void formatRule();
    void hotPlugInPlatformOrder();
    void defaultChangeIsReported();
    void allEndpointsAreCurrentRightAfterAChange();
    void muteReachesTheServer();
    void recordStreamDeliversTheTone();
    void readerDrainsOnTheServerThreadAndWakesPerFragment();
};

void TestPulseAudio::endpointsAreSourcesAndSinksWithoutMonitors()
{
    QVERIFY(isConnected());
    const QList<Endpoint> sources = endpoints(CaptureMode);
    // The whole list is compared: the monitor source that PulseAudio adds for each sink would make
    // it longer and fail the test.
    QCOMPARE(ids(sources), QStringList {"virt_mic_in"});
    QCOMPARE(sources.first().name, QString("VirtualMic"));
    QCOMPARE(sources.first().state, int(Active));
    QCOMPARE(sources.first().mode, int(CaptureMode));
    const QList<Endpoint> sinks = endpoints(RenderMode);
    QCOMPARE(ids(sinks), (QStringList {"virt_out", "virt_mic"}));
    QCOMPARE(sinks.at(0).name, QString("VirtualSpeaker"));
    QCOMPARE(sinks.at(1).rate, 48000);
    QVERIFY(endpoints(OtherMode).isEmpty());

    Endpoint byId;
    QVERIFY(endpointById("virt_out", &byId));
    QCOMPARE(byId.mode, int(RenderMode));
    QVERIFY(!endpointById("no_such_device", &byId));
    // This source does exist on the server, as the monitor of virt_out, and a lookup by id must
    // hide it just as the lists do.
    QVERIFY(!endpointById("virt_out.monitor", &byId));
}

void TestPulseAudio::defaultsComeFromTheServer()
{
    QCOMPARE(defaultEndpoint(CaptureMode).id, QString("virt_mic_in"));
    QCOMPARE(defaultEndpoint(RenderMode).id, QString("virt_out"));
    QCOMPARE(stateName(Active), QString("active"));
    QCOMPARE(stateName(NotPresent), QString("notpresent"));
    QCOMPARE(stateName(Unplugged), QString("unplugged"));
    QCOMPARE(stateName(Disabled), QString("disabled"));
    // 3 is none of the four states above, so it has to fall through to the fallback name.
    QCOMPARE(stateName(3), QString("unknown"));
}

void TestPulseAudio::formatRule_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accepted");
    // In these rows type 1 goes with float samples and type 0 with integer ones. Bits and type are
    // judged together: 16 bits pass as integers but not as float, and 32 bits pass as float.
    QTest::newRow("mix format") << 48000 << 2 << 32 << 1 << true;
    QTest::newRow("16-bit stereo") << 48000 << 2 << 16 << 0 << true;
    QTest::newRow("8-bit mono") << 48000 << 1 << 8 << 0 << true;
    QTest::newRow("24-bit") << 48000 << 2 << 24 << 0 << true;
    QTest::newRow("other rate") << 44100 << 2 << 16 << 0 << false;
    QTest::newRow("three channels") << 48000 << 3 << 16 << 0 << false;
    QTest::newRow("no channels") << 48000 << 0 << 16 << 0 << false;
    QTest::newRow("12-bit") << 48000 << 2 << 12 << 0 << false;
    QTest::newRow("64-bit float") << 48000 << 2 << 64 << 1 << false;
    QTest::newRow("16-bit float") << 48000 << 2 << 16 << 1 << false;
}

void TestPulseAudio::formatRule()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, type);
    QFETCH(bool, accepted);
    Endpoint stereo;
    stereo.rate = 48000;
    stereo.channels = 2;
    // The endpoint is 48000 Hz stereo. The rate has to match it, as 44100 is refused, but the
    // channel count may be lower: one channel passes, while none and three do not.
    QCOMPARE(isFormatSupported(stereo, {rate, channels, bits, type}), accepted);
}

void TestPulseAudio::hotPlugInPlatformOrder()
{
    // The watcher has to be registered before the sink is loaded, or the first events could be
    // missed.
    Watcher watcher;
    QVERIFY(watcher.isRegistered());
    QStringList events;
    connect(&watcher, &Watcher::deviceAdded, this, [&](const QString &id) { events << "added " + id; });
    connect(&watcher, &Watcher::deviceRemoved, this, [&](const QString &id) { events << "removed " + id; });
    connect(&watcher, &Watcher::deviceStateChanged, this,
            [&](const QString &id, int state) { events << stateName(state) + " " + id; });

    const QString module = pactl(
        {"load-module", "module-null-sink", "sink_name=plug1", "sink_properties=device.description=Plug"});
    QVERIFY(!module.isEmpty());
    // The macro runs the event loop until the list matches or its time is up, which lets the
    // signals arrive. The order is part of the check: a device is announced first and becomes
    // active second.
    QTRY_COMPARE(events, (QStringList {"added plug1", "active plug1"}));
    QVERIFY(ids(endpoints(RenderMode)).contains("plug1"));

    events.clear();
    pactl({"unload-module", module});
    // Removal goes the other way round: the state changes while the device is still known to
    // listeners, and only then is it reported as removed.
    QTRY_COMPARE(events, (QStringList {"notpresent plug1", "removed plug1"}));
    // An unplugged endpoint can still be found by id, with its last name and the state NotPresent,
    // although the list no longer holds it.
    Endpoint gone;
    QVERIFY(endpointById("plug1", &gone));
    QCOMPARE(gone.state, int(NotPresent));
    QCOMPARE(gone.name, QString("Plug"));
    QVERIFY(!ids(endpoints(RenderMode)).contains("plug1"));
}

void TestPulseAudio::defaultChangeIsReported()
{
    Watcher watcher;
    QSignalSpy spy(&watcher, &Watcher::defaultDeviceChanged);
    pactl({"set-default-sink", "virt_mic"});
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("virt_mic"));
    QCOMPARE(spy.at(0).at(1).toInt(), int(RenderMode));
    QCOMPARE(defaultEndpoint(RenderMode).id, QString("virt_mic"));
    // Restores the default and waits for its signal, so the next test starts with virt_out in
    // place.
    pactl({"set-default-sink", "virt_out"});
    QTRY_COMPARE(spy.count(), 2);
}

// The one-call listing answers from what the subscription learnt; a change
// the server has made must be in it at once, with no waiting for events.
void TestPulseAudio::allEndpointsAreCurrentRightAfterAChange()
{
    Devices devices;
    QVERIFY(allEndpoints(&devices));
    QCOMPARE(ids(devices.capture), ids(endpoints(CaptureMode)));
    QCOMPARE(ids(devices.render), ids(endpoints(RenderMode)));
    QCOMPARE(devices.render.at(0).name, QString("VirtualSpeaker"));
    QCOMPARE(devices.defaultCapture.id, QString("virt_mic_in"));
    QCOMPARE(devices.defaultRender.id, QString("virt_out"));
    QCOMPARE(devices.defaultRender.mode, int(RenderMode));

    for (int round = 0; round < 5; ++round) {
        const QString name = QStringLiteral("quick%1").arg(round);
        const QString module = pactl({"load-module", "module-null-sink", "sink_name=" + name,
                                      "sink_properties=device.description=Quick"});
        QVERIFY(!module.isEmpty());
        // A plain check without a retry, on purpose: the event loop does not run between pactl's
        // return and this call, so the listing itself has to catch up with the server.
        QVERIFY(allEndpoints(&devices));
        QCOMPARE(ids(devices.render), (QStringList {"virt_out", "virt_mic", name}));
        QCOMPARE(devices.render.last().name, QString("Quick"));
        pactl({"set-default-sink", name});
        QVERIFY(allEndpoints(&devices));
        QCOMPARE(devices.defaultRender.id, name);
        // The sink being unloaded is the default at this point. Only the list is checked
        // afterwards, and the default is then set explicitly instead of relying on the server's
        // own choice.
        pactl({"unload-module", module});
        QVERIFY(allEndpoints(&devices));
        QCOMPARE(ids(devices.render), (QStringList {"virt_out", "virt_mic"}));
        pactl({"set-default-sink", "virt_out"});
        QVERIFY(allEndpoints(&devices));
        QCOMPARE(devices.defaultRender.id, QString("virt_out"));
    }
}

void TestPulseAudio::muteReachesTheServer()
{
    QCOMPARE(muteState(CaptureMode, "virt_mic_in"), 0);
    QVERIFY(setMute(CaptureMode, "virt_mic_in", true));
    // Read back through pactl, so the library's own answer is not the only proof that the server
    // was changed.
    QCOMPARE(pactl({"get-source-mute", "virt_mic_in"}), QString("Mute: yes"));
    QCOMPARE(muteState(CaptureMode, "virt_mic_in"), 1);
    QVERIFY(setMute(CaptureMode, "virt_mic_in", false));
    QCOMPARE(pactl({"get-source-mute", "virt_mic_in"}), QString("Mute: no"));
    // -1 means that the state is not known, apart from 0 for sound on and 1 for muted.
    QCOMPARE(muteState(CaptureMode, "no_such_device"), -1);
}

void TestPulseAudio::recordStreamDeliversTheTone()
{
    QTemporaryDir dir;
    QProcess player;
    QVERIFY(playTone(&player, dir.filePath("tone.wav"), "virt_mic"));

    Event wake;
    RecordStream stream;
    // A failed open must leave the stream usable, since the same object is opened again on the
    // next line.
    QVERIFY(!stream.open("no_such_source", {48000, 2, 16, 0}, [&] { wake.set(); }));
    QVERIFY(stream.open("virt_mic_in", {48000, 2, 16, 0}, [&] { wake.set(); }));
    int peak = 0;
    QElapsedTimer timer;
    timer.start();
    // Sound may take a while to come through, so silence is read and dropped until a loud sample
    // appears or ten seconds pass. An eighth of 32768 is 4096, so 2000 lies a little below half
    // the tone's nominal peak.
    while (peak < 2000 && timer.elapsed() < 10000) {
        QVERIFY(wake.wait(2000));
        // Empties the stream before the next wait, as several packets may be ready after one wake.
        while (stream.nextPacketSize() > 0) {
            const void *data = nullptr;
            size_t size = 0;
            QVERIFY(stream.peek(&data, &size));
            const auto *s = static_cast<const qint16 *>(data);
            // Size counts bytes, so half of it is the number of 16-bit samples. A null pointer
            // with a size stands for a gap in the recording: there is nothing to read, but it
            // still has to be dropped.
            for (size_t i = 0; data && i < size / 2; ++i)
                peak = qMax(peak, qAbs(int(s[i])));
            // peek() leaves the packet in place; without the drop the loop would meet the same one
            // again.
            QVERIFY(stream.drop());
        }
    }
    // ffmpeg's sine is an eighth of full scale.
    QVERIFY2(peak > 2000, qPrintable(QString::number(peak)));
    QVERIFY(wake.wait(2000));
    QByteArray taken;
    QVERIFY(stream.take(&taken, 0) > 0);
    // A frame is two channels of two bytes, so whole frames make a multiple of 4.
    QCOMPARE(taken.size() % 4, 0);
    QVERIFY(stream.setVolume(0.5));
    stream.close();
    player.kill();
    player.waitForFinished();
}

void TestPulseAudio::readerDrainsOnTheServerThreadAndWakesPerFragment()
{
    QTemporaryDir dir;
    QProcess player;
    QVERIFY(playTone(&player, dir.filePath("tone.wav"), "virt_mic", {"--latency-msec=3"}));

    // Guards received and onMainThread, which the reader callback writes on another thread. The
    // wake counter is atomic instead and needs no lock. All of them are declared before the
    // stream, so the stream is destroyed first, even when a check returns early.
    QMutex mutex;
    QByteArray received;
    bool onMainThread = false;
    QAtomicInt wakes;
    RecordStream stream;
    const bool opened = stream.open(
        "virt_mic_in", {48000, 2, 16, 0}, [&] { wakes.fetchAndAddRelaxed(1); },
        [&](const void *data, size_t size) {
            QMutexLocker lock(&mutex);
            onMainThread = onMainThread || QThread::currentThread() == qApp->thread();
            // A gap is filled with zeros of the same length, so the byte count keeps pace with the
            // time recorded.
            if (data)
                received.append(static_cast<const char *>(data), int(size));
            else
                received.append(int(size), 0);
        });
    QVERIFY(opened);
    QVERIFY(!stream.isFailed());
    const auto bytes = [&] {
        QMutexLocker lock(&mutex);
        return received.size();
    };
    // A second of sound: 192 000 bytes of 16-bit stereo at 48 kHz.
    QTRY_VERIFY_WITH_TIMEOUT(bytes() >= 192000, 10000);
    // The checks below read the buffer without the lock, so they depend on close() having ended
    // the callbacks.
    stream.close();
    QVERIFY(stream.isFailed());
    player.kill();
    player.waitForFinished();

    QVERIFY(!onMainThread);
    QCOMPARE(received.size() % 4, 0);
    int peak = 0;
    const auto *s = reinterpret_cast<const qint16 *>(received.constData());
    for (int i = 0; i < received.size() / 2; ++i)
        peak = qMax(peak, qAbs(int(s[i])));
    QVERIFY2(peak > 2000, qPrintable(QString::number(peak)));
    // A player with a 3 ms latency makes the server send blocks far smaller
    // than the 20 ms fragment (3840 bytes); the wake comes per fragment's
    // worth, so never more often than once per three quarters of one.
    const int fragment = 3840;
    // For 192000 bytes, which is 50 fragments, at least 25 wakes are required here and at most
    // 192000 / 2880 = 66 are allowed below.
    QVERIFY2(wakes.loadRelaxed() >= received.size() / fragment / 2, qPrintable(QString::number(wakes)));
    QVERIFY2(wakes.loadRelaxed() <= received.size() / (fragment * 3 / 4), qPrintable(QString::number(wakes)));
}

// Gives the tests a QCoreApplication, whose event loop the retrying macros need, without requiring
// a display.
QTEST_GUILESS_MAIN(TestPulseAudio)
#include "tst_hxpulseaudio.moc"
