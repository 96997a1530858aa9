/*
 * Points the PulseAudio client at a socket path meant to have no server and checks that listing,
 * lookup, mute, watching and recording each report failure in their own way, all within five
 * seconds together.
 */
#include "hxpulseaudio.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace HxPulse;

// Without a sound server every call fails at once and nothing hangs.
class TestPulseAudioNoServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everythingFailsQuickly()
    {
        // Has to come before the first call into the library, because the client reads this
        // variable when it connects.
        qputenv("PULSE_SERVER", "unix:" + QDir::temp().filePath("no-server-here").toLocal8Bit());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!isConnected());
        QVERIFY(endpoints(CaptureMode).isEmpty());
        QVERIFY(endpoints(RenderMode).isEmpty());
        QVERIFY(defaultEndpoint(CaptureMode).id.isEmpty());
        Endpoint endpoint;
        QVERIFY(!endpointById("virt_mic_in", &endpoint));
        QCOMPARE(muteState(CaptureMode, "virt_mic_in"), -1);
        QVERIFY(!setMute(CaptureMode, "virt_mic_in", true));
        Watcher watcher;
        QVERIFY(!watcher.isRegistered());
        Event wake;
        RecordStream stream;
        QVERIFY(!stream.open("virt_mic_in", {48000, 2, 16, 0}, [&] { wake.set(); }));
        // Negative rather than 0, so a loop on nextPacketSize() > 0 ends at once and the caller
        // can still tell failure from an empty stream.
        QVERIFY(stream.nextPacketSize() < 0);
        QVERIFY(timer.elapsed() < 5000);
    }
};

QTEST_GUILESS_MAIN(TestPulseAudioNoServer)
#include "tst_hxpulseaudio_noserver.moc"
