/*
 * Tests reading WAV files and playing them through a virtual speaker, judged by what really comes
 * out of it. The reader tests generate files with known codecs and compare the reader's format,
 * size and bytes with the probe's answer and the raw file. The playback tests start a file through
 * the factory or a single device object, collect its signals in spies and, where the sound itself
 * matters, record the sink's monitor with a Listener started beforehand. Generated files share one
 * temporary directory, and the factory singleton is deleted after each test so that no device
 * state carries over.
 */
#include "hxaudiodevicefactory.h"
#include "hxaudiotest.h"
#include "hxwaveaudiooutput_p.h"
#include "hxwavfileread_p.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hxaudiotest;

namespace {

// Listens to a sink's monitor as 16-bit stereo at 48 kHz.
struct Listener
{
    QProcess parec;
    QByteArray pcm;

    bool start(const QString &sink)
    {
        // Connected before the process starts so that no output is missed. The samples arrive only
        // while the test runs an event loop, as the waits in the tests do.
        QObject::connect(&parec, &QProcess::readyReadStandardOutput,
                         [this] { pcm += parec.readAllStandardOutput(); });
        parec.start("parec",
                    {"--device=" + sink + ".monitor", "--format=s16le", "--rate=48000", "--channels=2",
                     "--raw", "--latency-msec=10"});
        return parec.waitForStarted();
    }
    ~Listener()
    {
        // Members are destroyed in reverse order, pcm before parec, so the process has to end
        // here, while the buffer its output handler appends to still exists.
        parec.kill();
        parec.waitForFinished();
    }
    // Seconds from the first to the last sample above the threshold.
    double soundSeconds(int threshold = 300) const
    {
        const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
        const int n = pcm.size() / 2;
        int first = -1, last = -1;
        for (int i = 0; i < n; ++i) {
            // Widened to int before taking the absolute value, since 32768 does not fit in 16 bits
            // and a sample of -32768 would stay negative.
            if (qAbs(int(s[i])) > threshold) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        // Indexes count interleaved samples, so halving gives stereo frames: a distance of 192000
        // samples is 96000 frames, or 2.0 s. Silence between the two ends is counted too, and a
        // recording with nothing above the threshold gives 0.
        return first < 0 ? 0 : (last - first) / 2 / 48000.0;
    }
    double peak() const
    {
        const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
        int p = 0;
        for (int i = 0; i < pcm.size() / 2; ++i)
            p = qMax(p, qAbs(int(s[i])));
        // Scaled so that 1.0 is full scale, the same scale the tests expect of the factory's level
        // signals.
        return p / 32768.0;
    }
};

QString stagedTestSound()
{
    return qEnvironmentVariable("HX_STAGE_DIR") + "/Windows/speakerMusic/0.wav";
}

} // namespace

class TestWavePlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs this after every test function and data row. The next call to instance() then
    // builds a new factory.
    void cleanup() { delete HxAudioDeviceFactory::instance(); }
    void readerServesWholeFramesInBytes_data();
    void readerServesWholeFramesInBytes();
    void readerRefusesWhatItCannotPlay();
    void qtDeviceForASpeaker_data();
    void qtDeviceForASpeaker();
    void playsTheTestSoundWhole();
    void playsTheRecordingBack();
    void eightBitPlaysUnsigned();
    void missingOrUnreadableFileIsAnOpenError();
    void stopDuringPlayback();

private:
    QTemporaryDir m_dir;
};

void TestWavePlayback::initTestCase()
{
    // QSignalSpy can store a signal's arguments only if their types are known to the meta-type
    // system.
    qRegisterMetaType<HxAudio::State>();
    qRegisterMetaType<HxAudio::Error>();
    // A failure here skips all the tests, with the missing path as the message.
    QVERIFY2(QFile::exists(stagedTestSound()), qPrintable(stagedTestSound()));
}

void TestWavePlayback::readerServesWholeFramesInBytes_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("type");
    QTest::newRow("16-bit stereo") << "pcm_s16le" << 2 << 16 << 0;
    QTest::newRow("8-bit mono") << "pcm_u8" << 1 << 8 << 0;
    QTest::newRow("24-bit stereo") << "pcm_s24le" << 2 << 24 << 0;
    QTest::newRow("32-bit mono") << "pcm_s32le" << 1 << 32 << 0;
    QTest::newRow("float stereo") << "pcm_f32le" << 2 << 32 << 1;
}

void TestWavePlayback::readerServesWholeFramesInBytes()
{
    QFETCH(QString, codec);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, type);
    const QString file = m_dir.filePath(codec + ".wav");
    QVERIFY(makeTone(file, 0.5, QString("-ac %1 -c:a %2").arg(channels).arg(codec)));
    const QJsonObject stream = probeAudio(file).value("streams").toArray().first().toObject();
    // For PCM in a WAV file the stream's time base is one tick per frame, so this duration is the
    // frame count. Half a second at 48 kHz is 24000 frames, which at 24-bit stereo (6 bytes a
    // frame) makes 144000 bytes.
    const qint64 frames = stream.value("duration_ts").toVariant().toLongLong();
    const qint64 frameBytes = channels * bits / 8;

    HxWAVFileRead reader;
    QVERIFY(reader.openFile(file));
    QCOMPARE(reader.format().sampleRate, 48000);
    QCOMPARE(reader.format().channels, channels);
    QCOMPARE(reader.format().sampleSize, bits);
    QCOMPARE(reader.format().sampleType, type);
    QCOMPARE(reader.isUnsigned8(), codec == "pcm_u8");
    QCOMPARE(reader.size(), frames * frameBytes);
    QCOMPARE(reader.pos(), 0);

    // Requests of odd sizes get whole frames, and the whole file arrives.
    QByteArray all;
    char buffer[4099];
    qint64 got;
    // The request varies from 1001 to 1007 bytes with what has been read so far, so it rarely fits
    // the frame size. With 6-byte frames a request of 1001 may return at most 996 bytes, and the
    // next one then asks for 1003. Both the end (0) and an error (-1) leave the loop; the size
    // check below tells them apart.
    while ((got = reader.read(buffer, 1001 + all.size() % 7)) > 0) {
        QCOMPARE(got % frameBytes, 0);
        all.append(buffer, int(got));
        QCOMPARE(reader.pos(), qint64(all.size()));
    }
    QCOMPARE(qint64(all.size()), reader.size());
    QVERIFY(reader.atEnd());
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Finding the bytes as one unbroken run in the file shows that they come through unconverted
    // and in order.
    QVERIFY(raw.readAll().contains(all));

    QVERIFY(reader.seek(frameBytes * 10));
    QCOMPARE(reader.pos(), frameBytes * 10);
    QVERIFY(!reader.atEnd());
    // An offset inside a frame has to be refused, or channels and sample bytes would be read out
    // of step. With 8-bit mono each byte is a whole frame, so there the seek may succeed.
    QVERIFY(!reader.seek(1 + frameBytes * 10) || frameBytes == 1);
    QVERIFY(reader.reset());
    QCOMPARE(reader.pos(), 0);
    reader.close();
    QVERIFY(!reader.isOpen());
}

void TestWavePlayback::readerRefusesWhatItCannotPlay()
{
    HxWAVFileRead reader;
    const QString flac = m_dir.filePath("tone.flac");
    QVERIFY(makeTone(flac, 0.2, "-ac 1"));
    // The file holds real sound, but in a container other than WAV. The same reader is then tried
    // on a missing file, and must still be closed after both failures.
    QVERIFY(!reader.openFile(flac));
    QVERIFY(!reader.openFile(m_dir.filePath("missing.wav")));
    QVERIFY(!reader.isOpen());
}

void TestWavePlayback::qtDeviceForASpeaker_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Qt's sound-server plugin names devices by sink name.
    QTest::newRow("by id") << "virt_out"
                           << "VirtualSpeaker"
                           << "virt_out";
    // With an empty id the name decides: first a device name equal to it, and in the next row a
    // device name contained within the longer given name.
    QTest::newRow("by exact name") << ""
                                   << "virt_mic"
                                   << "virt_mic";
    QTest::newRow("by containment") << ""
                                    << "Speakers (virt_out)"
                                    << "virt_out";
    QTest::newRow("none") << "nothing_here"
                          << "Nothing"
                          << "";
}

void TestWavePlayback::qtDeviceForASpeaker()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    bool found = false;
    const QAudioDeviceInfo info = HxWaveAudioOutput::findDevice(
        QAudioDeviceInfo::availableDevices(QAudio::AudioOutput), id, name, &found);
    // An empty expected name stands for no match, where the flag must be false and the returned
    // device a null one with no name.
    QCOMPARE(found, !expected.isEmpty());
    QCOMPARE(info.deviceName(), expected);
}

void TestWavePlayback::playsTheTestSoundWhole()
{
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    Listener listener;
    QVERIFY(listener.start("virt_out"));
    QSignalSpy states(factory, &HxAudioDeviceFactory::sig_outputStateChanged);
    QSignalSpy levels(factory, &HxAudioDeviceFactory::sig_outputdbChanged);
    factory->start("VirtualSpeaker", stagedTestSound());
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, 10000);
    QCOMPARE(states.at(0).at(0).value<HxAudio::State>(), HxAudio::StoppedState);
    QTest::qWait(700); // the listener hears the end a moment after the state
    // Counted again after the wait to catch a second stop report. The factory is expected to pass
    // on the stop alone, although the device itself also signals a state when it starts.
    QCOMPARE(states.count(), 1);
    const double seconds = listener.soundSeconds();
    QVERIFY2(qAbs(seconds - 2.0) < 0.15, qPrintable(QString::number(seconds)));
    // The file's own peak, read from its data chunk.
    QFile wav(stagedTestSound());
    QVERIFY(wav.open(QIODevice::ReadOnly));
    // Relies on the plain 44-byte PCM header with the samples directly behind it; further chunks
    // before the data would be taken for samples.
    const QByteArray data = wav.readAll().mid(44);
    int filePeak = 0;
    for (int i = 0; i + 1 < data.size(); i += 2)
        filePeak = qMax(filePeak, qAbs(int(qFromLittleEndian<qint16>(data.constData() + i))));
    const double expected = filePeak / 32768.0;
    QStringList seen;
    for (const QList<QVariant> &a : levels)
        seen << QString::number(a.at(0).toDouble());
    // Some reported level has to match the file's peak to within 0.005 of full scale, about 164 of
    // 32768 steps. The levels seen are printed on failure.
    QVERIFY2(
        std::any_of(levels.begin(), levels.end(),
                    [&](const QList<QVariant> &a) { return qAbs(a.at(0).toDouble() - expected) < 0.005; }),
        qPrintable(seen.join(' ')));
    // The meter must come back to rest once the sound is over.
    QCOMPARE(levels.last().at(0).toDouble(), 0.0);
}

void TestWavePlayback::playsTheRecordingBack()
{
    const QString recording = m_dir.filePath("recording.wav");
    QVERIFY(makeTone(m_dir.filePath("feed.wav"), 30));
    QProcess feed;
    QVERIFY(play(&feed, m_dir.filePath("feed.wav"), "virt_mic"));
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QSignalSpy levels(factory, &HxAudioDeviceFactory::sig_inputdbChanged);
    factory->start("VirtualMic", recording);
    // Waits until the tone really reaches the microphone, so that the second recorded after this
    // holds sound and not just start-up silence.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(levels.begin(), levels.end(),
                                         [](const QList<QVariant> &a) { return a.at(0).toDouble() > 0.06; }),
                             10000);
    QTest::qWait(1000);
    // The recording ends before the feed is killed, which keeps the tone running up to the
    // recording's last moment.
    factory->stop("VirtualMic");
    feed.kill();
    feed.waitForFinished();
    const double recorded
        = probeAudio(recording).value("format").toObject().value("duration").toString().toDouble();
    QVERIFY(recorded > 1.0);

    Listener listener;
    QVERIFY(listener.start("virt_out"));
    QSignalSpy states(factory, &HxAudioDeviceFactory::sig_outputStateChanged);
    factory->start("VirtualSpeaker", recording);
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, 15000);
    QTest::qWait(700); // the listener hears the end a moment after the state
    // The recording starts with the tone at most shortly after its start.
    const double seconds = listener.soundSeconds();
    // The lower margin is wider because silence before the tone is not heard as sound. A recording
    // of 1.5 s may thus be heard for 0.9 to 1.65 s.
    QVERIFY2(seconds > recorded - 0.6 && seconds < recorded + 0.15,
             qPrintable(QString("%1 of %2").arg(seconds).arg(recorded)));
}

void TestWavePlayback::eightBitPlaysUnsigned()
{
    const QString file = m_dir.filePath("u8.wav");
    QVERIFY(makeTone(file, 1, "-ac 1 -c:a pcm_u8"));
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    Listener listener;
    QVERIFY(listener.start("virt_out"));
    QSignalSpy states(factory, &HxAudioDeviceFactory::sig_outputStateChanged);
    factory->start("VirtualSpeaker", file);
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, 10000);
    QTest::qWait(500); // the listener hears the end a moment after the state
    // Played as signed, the 128 offset of silence would be near full scale.
    QVERIFY2(listener.peak() > 0.08 && listener.peak() < 0.2, qPrintable(QString::number(listener.peak())));
    // The length checks the frame size as well: taken as 16-bit mono, the same bytes would last
    // only half a second.
    QVERIFY(qAbs(listener.soundSeconds() - 1.0) < 0.15);
}

void TestWavePlayback::missingOrUnreadableFileIsAnOpenError()
{
    QFile junk(m_dir.filePath("junk.wav"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a sound file at all");
    // Closing writes out the buffered text, so the speaker meets a file with content that is no
    // WAV.
    junk.close();
    for (const QString &file : {m_dir.filePath("missing.wav"), junk.fileName()}) {
        // A new device for each file starts the counts at zero, and the spies are attached before
        // start() so that an error raised within the call is caught.
        HxAudioDeviceInfo speaker("virt_out", HxAudio::OutputMode);
        QSignalSpy errors(&speaker, &HxAudioDeviceInfo::sig_errorChanged);
        QSignalSpy states(&speaker, &HxAudioDeviceInfo::sig_stateChanged);
        speaker.start(file);
        QTest::qWait(200); // a state change or a second error would come by now
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<HxAudio::Error>(), HxAudio::OpenError);
        QCOMPARE(states.count(), 0);
        QCOMPARE(speaker.playState(), HxAudio::StoppedState);
    }
}

void TestWavePlayback::stopDuringPlayback()
{
    HxAudioDeviceInfo speaker("virt_out", HxAudio::OutputMode);
    QStringList order;
    // Other levels depend on the sound and on timing, so only the exact zero is entered in the
    // order.
    connect(&speaker, &HxAudioDeviceInfo::sig_dbChanged, this, [&](double db) {
        if (db == 0)
            order << "level 0";
    });
    connect(&speaker, &HxAudioDeviceInfo::sig_stateChanged, this,
            [&](HxAudio::State s) { order << QString("state %1").arg(s); });
    speaker.start(stagedTestSound());
    // Makes sure the stop arrives while the sound is playing, not before the output has started.
    QTRY_VERIFY(speaker.isRunning());
    speaker.stop();
    // The level has to drop to zero before the closing state is signalled, so whoever reacts to
    // the stop already finds the meter at rest.
    QTRY_COMPARE(order, (QStringList {"state 0", "level 0", "state 1"}));
    QVERIFY(!speaker.isRunning());
}

// Runs on a core application without a display, which still provides the event loop that the
// signals and process output need.
QTEST_GUILESS_MAIN(TestWavePlayback)
#include "tst_hxwaveplayback.moc"
