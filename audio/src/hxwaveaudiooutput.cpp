/*
 * Plays sample data through a QAudioOutput and reports it in HxAudio terms. Starting by file name
 * opens a reader, adopts its format and goes on to the start that takes a device, which finds the
 * Qt device and builds a new output. From then on slot_stateChanged() drives the rest: the first
 * state other than active closes the reader, cuts the connections and reports the stop.
 */
#include "hxwaveaudiooutput_p.h"

#include "hxaudiodeviceinfo.h"
#include "hxwavfileread_p.h"

#include <QAudioOutput>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWaveOutput, "Hx.waveaudiooutput")

HxWaveAudioOutput::HxWaveAudioOutput(HxAudioDeviceInfo *device, const HX_AUDIO_FORMAT_H &format)
    : m_deviceName(device ? device->deviceName() : QString())
    , m_deviceId(device ? device->deviceId() : QString())
    , m_format(format)
{
    // Needed for QAudio::State to travel through queued connections.
    qRegisterMetaType<QAudio::State>();
}

HxWaveAudioOutput::~HxWaveAudioOutput()
{
    // The output goes first because it reads from the reader.
    delete m_audioOutput;
    delete m_reader;
}

void HxWaveAudioOutput::start(const QString &fileName)
{
    qCDebug(lcWaveOutput) << "HxWaveAudioOutput::start" << fileName;
    if (!QFile::exists(fileName)) {
        qCWarning(lcWaveOutput) << fileName << " not exist";
        Q_EMIT errorChanged(HxAudio::OpenError);
        return;
    }
    delete m_reader;
    m_reader = new HxWAVFileRead;
    if (!m_reader->openFile(fileName)) {
        qCWarning(lcWaveOutput) << "HxWaveAudioOutput::start"
                                << " open file  false";
        m_reader->close();
        Q_EMIT errorChanged(HxAudio::OpenError);
        return;
    }
    // The file's own format replaces the one from the constructor or setFormat(), since its bytes
    // are played unconverted.
    m_format = m_reader->format();
    start(m_reader);
}

QAudioDeviceInfo HxWaveAudioOutput::findDevice(const QList<QAudioDeviceInfo> &devices,
                                               const QString &deviceId, const QString &deviceName,
                                               bool *found)
{
    *found = true;
    // An empty id must not match a device that has no name.
    for (const QAudioDeviceInfo &info : devices) {
        if (!deviceId.isEmpty() && info.deviceName() == deviceId)
            return info;
    }
    for (const QAudioDeviceInfo &info : devices) {
        if (info.deviceName() == deviceName)
            return info;
    }
    // The empty-name check matters because every string contains the empty one. A friendly name
    // "USB Audio Stereo" would match a device called "USB Audio".
    for (const QAudioDeviceInfo &info : devices) {
        if (!info.deviceName().isEmpty() && deviceName.contains(info.deviceName()))
            return info;
    }
    *found = false;
    return QAudioDeviceInfo();
}

void HxWaveAudioOutput::start(QIODevice *device)
{
    // Cleared at once, because the return for a missing device would otherwise leave a dangling
    // pointer for the destructor to delete again.
    delete m_audioOutput;
    m_audioOutput = nullptr;
    bool found = false;
    const QAudioDeviceInfo info = findDevice(QAudioDeviceInfo::availableDevices(QAudio::AudioOutput),
                                             m_deviceId, m_deviceName, &found);
    if (!found) {
        qCWarning(lcWaveOutput) << " not find   " << m_deviceName;
        Q_EMIT errorChanged(HxAudio::OpenError);
        return;
    }
    qCDebug(lcWaveOutput) << " find " << info.deviceName();
    QAudioFormat format;
    format.setCodec("audio/pcm");
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setChannelCount(m_format.channels);
    format.setSampleRate(m_format.sampleRate);
    format.setSampleSize(m_format.sampleSize);
    // Only this object's own reader can tell that 8-bit samples are unsigned; those of a caller's
    // device are declared signed.
    const bool unsigned8 = m_reader && device == m_reader && m_reader->isUnsigned8();
    format.setSampleType(m_format.sampleType == 1 ? QAudioFormat::Float
                             : unsigned8          ? QAudioFormat::UnSignedInt
                                                  : QAudioFormat::SignedInt);
    qCDebug(lcWaveOutput) << format << format.isValid();
    m_audioOutput = new QAudioOutput(info, format);
    // Connected before the output starts, so that its first state change is seen.
    connect(m_audioOutput, &QAudioOutput::stateChanged, this, &HxWaveAudioOutput::slot_stateChanged);
    if (m_reader)
        connect(m_reader, &HxWAVFileRead::sig_dbChanged, this, &HxWaveAudioOutput::sig_dbChanged,
                Qt::DirectConnection);
    m_audioOutput->start(device);
    if (m_audioOutput->error() != QAudio::NoError) {
        const int code = m_audioOutput->error();
        qCWarning(lcWaveOutput) << " start error " << code;
        if (m_reader)
            m_reader->close();
        // Later state changes of the failed output no longer reach the slot.
        disconnectAll();
        // The cast here and in error() relies on both enums using the same numbers.
        Q_EMIT errorChanged(HxAudio::Error(code));
    }
}

void HxWaveAudioOutput::stop()
{
    if (m_audioOutput)
        m_audioOutput->stop();
}

HxAudio::Error HxWaveAudioOutput::error() const
{
    return m_audioOutput ? HxAudio::Error(m_audioOutput->error()) : HxAudio::NoError;
}

HxAudio::State HxWaveAudioOutput::state() const
{
    // Idle and suspended count as stopped too.
    return m_audioOutput && m_audioOutput->state() == QAudio::ActiveState ? HxAudio::ActiveState
                                                                          : HxAudio::StoppedState;
}

void HxWaveAudioOutput::setVolume(double volume)
{
    // Without an output the value is dropped, and each start builds a new output, so the volume
    // has to be set after starting.
    if (m_audioOutput)
        m_audioOutput->setVolume(volume);
}

double HxWaveAudioOutput::volume() const
{
    return m_audioOutput ? m_audioOutput->volume() : 0.0;
}

void HxWaveAudioOutput::disconnectAll()
{
    if (m_audioOutput)
        disconnect(m_audioOutput, &QAudioOutput::stateChanged, this, &HxWaveAudioOutput::slot_stateChanged);
    if (m_reader)
        disconnect(m_reader, &HxWAVFileRead::sig_dbChanged, this, &HxWaveAudioOutput::sig_dbChanged);
}

void HxWaveAudioOutput::slot_stateChanged(QAudio::State state)
{
    qCDebug(lcWaveOutput) << "state" << state;
    if (state == QAudio::ActiveState) {
        Q_EMIT stateChanged(HxAudio::ActiveState);
        return;
    }
    // Returns a level display to zero, as no further reads will do it.
    Q_EMIT sig_dbChanged(0);
    if (m_reader)
        m_reader->close();
    // Done before the stop below, whose own state change would otherwise report StoppedState a
    // second time. The timer is bound to the output, so the call is dropped if the output is
    // deleted first.
    disconnectAll();
    // A playback that reached its end goes idle with its stream still open on
    // the sound server, and callers see it as stopped, so nobody stops it
    // later: release it, from the event loop, since the output is still
    // inside its own signal here.
    if (state == QAudio::IdleState && m_audioOutput)
        QTimer::singleShot(0, m_audioOutput, &QAudioOutput::stop);
    Q_EMIT stateChanged(HxAudio::StoppedState);
}
