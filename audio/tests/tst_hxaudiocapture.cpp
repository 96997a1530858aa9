/*
 * Tests HxAudioDeviceInfo against a live sound server and peakLevel() against hand-made samples.
 * initTestCase() starts one long tone that the recording tests then share. Those tests record into
 * files of a temporary directory and check both the signals emitted and the bytes of the WAV
 * header. pactl acts as the independent party that suspends or mutes the source and confirms what
 * the class has set.
 */
#include "hxaudiodeviceinfo.h"
#include "hxaudioioinput_p.h"
#include "hxaudiotest.h"
#include "hxendpoints_p.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hxaudiotest;

// Devices, probing and the microphone capture into WAV, on the sandbox's
// sound server with a tone played into the sink that feeds "VirtualMic".
class TestAudioCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() first and the others in the order declared; level_data()
    // supplies the rows for level().
    void initTestCase();
    void probeAndPreferredFormat();
    void level_data();
    void level();
    void recordsTheToneAsWav();
    void emptyCaptureIsAHeaderOnly();
    void unknownDeviceFailsToOpen();
    void sourceWithoutDataEndsTheCapture();
    void muteIsTheServersMute();

private:
    // Declared before the player, so it is destroyed after it: the player is ended before its tone
    // file is removed.
    QTemporaryDir m_dir;
    QProcess m_player;
};

void TestAudioCapture::initTestCase()
{
    // Lets the signal spies store these types and value() read them back.
    qRegisterMetaType<HxAudio::State>();
    qRegisterMetaType<HxAudio::Error>();
    // Nothing restarts the tone, so its 60 seconds have to outlast the tests that record it.
    QVERIFY(makeTone(m_dir.filePath("tone.wav"), 60));
    QVERIFY(play(&m_player, m_dir.filePath("tone.wav"), "virt_mic"));
}

void TestAudioCapture::probeAndPreferredFormat()
{
    HxAudioDeviceInfo mic("virt_mic_in", HxAudio::InputMode);
    QCOMPARE(mic.deviceName(), QString("VirtualMic"));
    QCOMPARE(mic.deviceState(), QString("active"));
    QCOMPARE(mic.supportedSampleRates(), QList<int> {48000});
    QCOMPARE(mic.supportedChannelCounts(), (QList<int> {1, 2}));
    QCOMPARE(mic.supportedSampleSizes(), (QList<int> {8, 16, 24, 32}));
    // Only the type changes from the 16-bit mix format, and float needs 32 bits.
    QCOMPARE(mic.supportedSampleTypes(), QList<int> {0});
    QCOMPARE(mic.supportedCodecs(), QStringList {"audio/pcm"});
    const HX_AUDIO_FORMAT_H preferred = mic.preferredFormat();
    QCOMPARE(preferred.sampleRate, 48000);
    QCOMPARE(preferred.channels, 2);
    QCOMPARE(preferred.sampleSize, 16);
    QCOMPARE(preferred.sampleType, 0);
    QVERIFY(mic.isFormatSupported(preferred));

    // A copy has to answer the same probes but not count as running.
    HxAudioDeviceInfo copy(mic);
    QCOMPARE(copy.deviceId(), QString("virt_mic_in"));
    QCOMPARE(copy.supportedSampleSizes(), mic.supportedSampleSizes());
    QVERIFY(!copy.isRunning());

    // A speaker is no microphone, and an unknown id has nothing to probe.
    HxAudioDeviceInfo wrongMode("virt_out", HxAudio::InputMode);
    QVERIFY(wrongMode.supportedSampleRates().isEmpty());
    HxAudioDeviceInfo unknown("no_such_source", HxAudio::InputMode);
    QVERIFY(unknown.deviceName().isEmpty());
    QCOMPARE(unknown.playState(), HxAudio::StoppedState);
    // Agrees with endpointIsMute(), which answers true when there is no interface.
    QVERIFY(unknown.isMute());
    QCOMPARE(unknown.volume(), 0.0);
}

void TestAudioCapture::level_data()
{
    // The peak sample against the format's full scale.
    QTest::addColumn<QByteArray>("pcm");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("expected");
    // Copies the samples in the host's byte order, while peakLevel() reads little-endian, so the
    // rows presume a little-endian host.
    auto s16 = [](std::initializer_list<qint16> v) {
        QByteArray b;
        for (qint16 s : v)
            b.append(reinterpret_cast<const char *>(&s), 2);
        return b;
    };
    auto f32 = [](std::initializer_list<float> v) {
        QByteArray b;
        for (float s : v)
            b.append(reinterpret_cast<const char *>(&s), 4);
        return b;
    };
    // The negative peak makes this exactly 1.0; 32767 alone would give 32767 / 32768.
    QTest::newRow("16-bit mono full-scale square")
        << s16({32767, -32768, 32767, -32768}) << 1 << 16 << 0 << 1.0;
    QTest::newRow("16-bit stereo full-scale square")
        << s16({32767, 32767, -32768, -32768}) << 2 << 16 << 0 << 1.0;
    QTest::newRow("16-bit half scale") << s16({16384, -16384}) << 1 << 16 << 0 << 0.5;
    // The peak is taken over both channels together, not averaged: 16384 / 32768 = 0.5.
    QTest::newRow("16-bit stereo, one loud channel") << s16({0, 16384, 0, -8192}) << 2 << 16 << 0 << 0.5;
    QTest::newRow("8-bit silence") << QByteArray(64, char(128)) << 1 << 8 << 0 << 0.0;
    // Byte 0 lies 128 below the midpoint and gives 1.0, 0xff only 127 above it. The explicit
    // length is needed because the literal starts with a zero byte.
    QTest::newRow("8-bit full scale") << QByteArray("\x00\xff", 2) << 1 << 8 << 0 << 1.0;
    // Little-endian 0x400000 is 4194304, half of 8388608; the second sample is its negative.
    QTest::newRow("24-bit half scale") << QByteArray("\x00\x00\x40\x00\x00\xc0", 6) << 1 << 24 << 0 << 0.5;
    QTest::newRow("32-bit float quarter") << f32({0.25f, -0.125f}) << 2 << 32 << 1 << 0.25;
    QTest::newRow("32-bit float clipped") << f32({1.5f}) << 1 << 32 << 1 << 1.0;
    QTest::newRow("32-bit integer half") << QByteArray("\x00\x00\x00\x40", 4) << 1 << 32 << 0 << 0.5;
    // Three samples make one stereo frame and a half, so the loud third one is not measured.
    QTest::newRow("a partial frame counts nothing") << s16({0, 0, 32767}) << 2 << 16 << 0 << 0.0;
    QTest::newRow("12-bit has no level") << QByteArray(4, 0) << 1 << 12 << 0 << -1.0;
}

void TestAudioCapture::level()
{
    QFETCH(QByteArray, pcm);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, type);
    QFETCH(double, expected);
    // The unsigned8 argument is left at its default, true, which the 8-bit rows depend on.
    QCOMPARE(peakLevel(pcm.constData(), pcm.size(), {48000, channels, bits, type}), expected);
}

void TestAudioCapture::recordsTheToneAsWav()
{
    const QString file = m_dir.filePath("record.wav");
    // Old contents show that recording replaces a file instead of appending to it.
    QFile stale(file);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old contents");
    stale.close();

    HxAudioDeviceInfo mic("virt_mic_in", HxAudio::InputMode);
    QSignalSpy states(&mic, &HxAudioDeviceInfo::sig_stateChanged);
    QSignalSpy levels(&mic, &HxAudioDeviceInfo::sig_dbChanged);
    QSignalSpy running(&mic, &HxAudioDeviceInfo::isRunningChanged);
    mic.start(file);
    // No event loop has run since start(), so the active state must be reported within the call
    // itself.
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<HxAudio::State>(), HxAudio::ActiveState);
    QVERIFY(mic.isRunning());
    QCOMPARE(mic.playState(), HxAudio::ActiveState);
    // ffmpeg's sine has an eighth of full scale.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(levels.begin(), levels.end(),
                                         [](const QList<QVariant> &a) { return a.at(0).toDouble() > 0.06; }),
                             10000);
    // Gives the recording enough length for the size and duration checks below.
    QTest::qWait(500);
    mic.stop();
    QCOMPARE(states.last().at(0).value<HxAudio::State>(), HxAudio::StoppedState);
    QCOMPARE(levels.last().at(0).toDouble(), 0.0);
    QVERIFY(!mic.isRunning());
    // One change to running and one back.
    QCOMPARE(running.count(), 2);

    QFile wav(file);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // At 48000 frames of 4 bytes a second, 48000 bytes are a quarter of a second of sound.
    QVERIFY(bytes.size() > 46 + 48000);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the first 8 bytes, the tag and the size itself.
    QCOMPARE(le32(bytes, 4), quint32(bytes.size() - 8));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // An 18-byte format chunk ends with a 2-byte extension size, zero at offset 36. That puts
    // "data" at 38, its size at 42 and the first sample at 12 + 8 + 18 + 8 = 46.
    QCOMPARE(le32(bytes, 16), 18u);
    QCOMPARE(le16(bytes, 20), quint16(1));
    QCOMPARE(le16(bytes, 36), quint16(0));
    QCOMPARE(bytes.mid(38, 4), QByteArray("data"));
    QCOMPARE(le32(bytes, 42), quint32(bytes.size() - 46));
    // Only whole frames may be written: 2 channels of 2 bytes.
    QCOMPARE((bytes.size() - 46) % 4, 0);

    const QJsonObject stream = probeAudio(file).value("streams").toArray().first().toObject();
    QCOMPARE(stream.value("codec_name").toString(), QString("pcm_s16le"));
    QCOMPARE(stream.value("sample_rate").toString(), QString("48000"));
    QCOMPARE(stream.value("channels").toInt(), 2);
    QVERIFY(stream.value("duration").toString().toDouble() > 0.4);
}

void TestAudioCapture::emptyCaptureIsAHeaderOnly()
{
    const QString file = m_dir.filePath("empty.wav");
    HxAudioDeviceInfo mic("virt_mic_in", HxAudio::InputMode);
    mic.start(file);
    // Stopped without returning to the event loop, so the header must be complete even though no
    // samples were stored.
    mic.stop();
    QFile wav(file);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    QCOMPARE(bytes.size(), 46);
    // 46 bytes in all, less the first 8.
    QCOMPARE(le32(bytes, 4), 38u);
    QCOMPARE(le32(bytes, 42), 0u);
    QCOMPARE(le32(bytes, 24), 48000u);
    // Bytes per second, followed by bytes per frame at 32 and bits per sample at 34.
    QCOMPARE(le32(bytes, 28), 48000u * 4);
    QCOMPARE(le16(bytes, 32), quint16(4));
    QCOMPARE(le16(bytes, 34), quint16(16));
}

void TestAudioCapture::unknownDeviceFailsToOpen()
{
    HxAudioDeviceInfo mic("no_such_source", HxAudio::InputMode);
    QSignalSpy errors(&mic, &HxAudioDeviceInfo::sig_errorChanged);
    QSignalSpy states(&mic, &HxAudioDeviceInfo::sig_stateChanged);
    mic.start(m_dir.filePath("none.wav"));
    // The error is followed by a second signal that resets it to NoError.
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors.at(0).at(0).value<HxAudio::Error>(), HxAudio::OpenError);
    QCOMPARE(errors.at(1).at(0).value<HxAudio::Error>(), HxAudio::NoError);
    QCOMPARE(states.count(), 0);
    // QFileInfo gives 0 for a missing file too, so this holds whether or not an empty one was
    // created.
    QCOMPARE(QFileInfo(m_dir.filePath("none.wav")).size(), 0);
}

// A source that delivers nothing for 2 s ends the capture with an error
// rather than leaving it running, and what was recorded stays a valid WAV.
void TestAudioCapture::sourceWithoutDataEndsTheCapture()
{
    const QString file = m_dir.filePath("stalled.wav");
    HxAudioDeviceInfo mic("virt_mic_in", HxAudio::InputMode);
    QSignalSpy errors(&mic, &HxAudioDeviceInfo::sig_errorChanged);
    QSignalSpy states(&mic, &HxAudioDeviceInfo::sig_stateChanged);
    QSignalSpy levels(&mic, &HxAudioDeviceInfo::sig_dbChanged);
    mic.start(file);
    // Waits until sound has been captured; otherwise the file could end up as a bare header and
    // fail the size check below.
    QTRY_VERIFY(levels.count() > 5);
    pactl({"suspend-source", "virt_mic_in", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(!mic.isRunning(), 8000);
    // Resumed ahead of the comparisons, because a failing one returns from the test and would
    // leave the source suspended for the next.
    pactl({"suspend-source", "virt_mic_in", "0"});
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors.at(0).at(0).value<HxAudio::Error>(), HxAudio::FatalError);
    QCOMPARE(states.last().at(0).value<HxAudio::State>(), HxAudio::StoppedState);
    QFile wav(file);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    QVERIFY(bytes.size() > 46);
    // Both size fields must match the file even though the capture ended by an error and not by
    // stop().
    QCOMPARE(le32(bytes, 4), quint32(bytes.size() - 8));
    QCOMPARE(le32(bytes, 42), quint32(bytes.size() - 46));
}

void TestAudioCapture::muteIsTheServersMute()
{
    HxAudioDeviceInfo mic("virt_mic_in", HxAudio::InputMode);
    mic.start(m_dir.filePath("mute.wav"));
    // Muted from outside, so isMute() can only be right by asking the server; the way back is set
    // through the class and checked with pactl.
    pactl({"set-source-mute", "virt_mic_in", "1"});
    QVERIFY(mic.isMute());
    mic.setIsMute(false);
    QCOMPARE(pactl({"get-source-mute", "virt_mic_in"}), QString("Mute: no"));
    QVERIFY(!mic.isMute());
    mic.setVolume(0.5);
    QCOMPARE(mic.volume(), 0.5);
    mic.stop();
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAudioCapture)
#include "tst_hxaudiocapture.moc"
