/*
 * Checks that the factory and a single device fail quickly and in order when the sound server is
 * absent or dies. initTestCase() looks up the server's process id, and each test skips itself
 * unless the sandbox suits it, so one run exercises one of the two.
 */
#include "hxaudiodevicefactory.h"
#include "hxaudiotest.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace hxaudiotest;

// Without a sound server, and with the server killed under a capture: clear
// signals, no crash, no hang. Run once with a server and once without.
class TestAudioFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<HxAudio::State>();
        qRegisterMetaType<HxAudio::Error>();
        m_pulse = sandboxPulsePid();
    }
    void noServer();
    void serverKilledUnderACapture();

private:
    // Zero when the sandbox runs no sound server; both tests decide by it whether to skip.
    qint64 m_pulse = 0;
    QTemporaryDir m_dir;
};

void TestAudioFailures::noServer()
{
    if (m_pulse)
        QSKIP("this sandbox has a sound server");
    QElapsedTimer timer;
    timer.start();
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    QVERIFY(!factory->isNotificationRegistered());
    QCOMPARE(factory->inputAudioDevices()->rowCount(), 0);
    QCOMPARE(factory->outputAudioDevices()->rowCount(), 0);
    QCOMPARE(factory->defaultInputAudioDevice(), nullptr);
    QCOMPARE(factory->selectedInputDeviceName(), QString());
    QSignalSpy states(factory, &HxAudioDeviceFactory::sig_inputStateChanged);
    factory->start("VirtualMic", m_dir.filePath("none.wav"));
    factory->stop("VirtualMic");
    QCOMPARE(states.count(), 0);

    // The factory has no devices here and ignores the name, so only a device built by hand gets as
    // far as trying to open a stream.
    HxAudioDeviceInfo mic("virt_mic_in", HxAudio::InputMode);
    QSignalSpy errors(&mic, &HxAudioDeviceInfo::sig_errorChanged);
    mic.start(m_dir.filePath("none.wav"));
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors.at(0).at(0).value<HxAudio::Error>(), HxAudio::OpenError);
    QVERIFY(!mic.isRunning());
    delete factory;
    QVERIFY(timer.elapsed() < 5000);
}

void TestAudioFailures::serverKilledUnderACapture()
{
    if (!m_pulse)
        QSKIP("this sandbox has no sound server");
    HxAudioDeviceFactory *factory = HxAudioDeviceFactory::instance();
    const QString file = m_dir.filePath("killed.wav");
    QSignalSpy states(factory, &HxAudioDeviceFactory::sig_inputStateChanged);
    QSignalSpy levels(factory, &HxAudioDeviceFactory::sig_inputdbChanged);
    factory->start("VirtualMic", file);
    // Several levels prove that the capture is running before the server goes.
    QTRY_VERIFY(levels.count() > 5);
    // SIGKILL cannot be caught, so the server gets no chance to close its connections in order.
    QCOMPARE(::kill(pid_t(m_pulse), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, 5000);
    QCOMPARE(states.at(0).at(0).value<HxAudio::State>(), HxAudio::StoppedState);
    QFile wav(file);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // The data length sits in the last four bytes of the 46-byte header, at offset 42, and has to
    // be right after the loss too: a file of 1046 bytes must say 1000.
    QCOMPARE(le32(bytes, 42), quint32(bytes.size() - 46));

    // The rest fails at once.
    QElapsedTimer timer;
    timer.start();
    factory->start("VirtualMic", file);
    factory->stop("VirtualMic");
    delete factory;
    // The old pointer died with the delete, so it is fetched again; the new factory starts against
    // the dead server and finds no devices.
    factory = HxAudioDeviceFactory::instance();
    QCOMPARE(factory->inputAudioDevices()->rowCount(), 0);
    delete factory;
    QVERIFY(timer.elapsed() < 5000);
}

QTEST_GUILESS_MAIN(TestAudioFailures)
#include "tst_hxaudiofailures.moc"
