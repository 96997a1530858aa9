/*
 * Describes one audio endpoint and drives recording or playback on it. Construction from an id
 * runs initData(), which opens an interface, copies the endpoint details and probes the accepted
 * formats; preferredFormat() then chooses from those lists. start() and stop() branch on the mode
 * to an input or output object created on demand, whose state, error and level signals are passed
 * on by this object. It owns the interface, both of those objects and the files, and clearData()
 * releases them in an order the recording depends on.
 */
#include "hxaudiodeviceinfo.h"

#include "hxaudioioinput_p.h"
#include "hxendpoints_p.h"
#include "hxwaveaudiooutput_p.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDeviceInfo, "Hx.audiodeviceinfo")

namespace {

const int probeRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
const int probeSizes[] = {8, 12, 16, 20, 24, 32, 64};

} // namespace

HxAudioDeviceInfo::HxAudioDeviceInfo(const QString &deviceId, HxAudio::Mode mode)
    : m_id(deviceId)
    , m_mode(mode)
{
    initData();
}

HxAudioDeviceInfo::HxAudioDeviceInfo(const HxAudioDeviceInfo &other)
    : QObject()
    , m_mode(other.m_mode)
{
    copyFrom(other);
}

HxAudioDeviceInfo &HxAudioDeviceInfo::operator=(const HxAudioDeviceInfo &other)
{
    if (this != &other) {
        // copyFrom() overwrites m_interface without freeing it, so the old one has to go first.
        // The self check keeps this from emptying the very lists that are to be copied.
        clearData();
        copyFrom(other);
    }
    return *this;
}

HxAudioDeviceInfo::~HxAudioDeviceInfo()
{
    clearData();
}

void HxAudioDeviceInfo::copyFrom(const HxAudioDeviceInfo &other)
{
    m_sampleRates = other.m_sampleRates;
    m_channelCounts = other.m_channelCounts;
    m_sampleSizes = other.m_sampleSizes;
    m_sampleTypes = other.m_sampleTypes;
    m_endpoint = other.m_endpoint;
    m_id = other.m_id;
    m_mode = other.m_mode;
    // Each object deletes its own interface in clearData(), so a copy opens a new one for the same
    // id; sharing the pointer would free it twice.
    m_interface = createAudioInterface(m_id, m_mode);
}

void HxAudioDeviceInfo::clearData()
{
    m_sampleRates.clear();
    m_channelCounts.clear();
    m_sampleSizes.clear();
    m_sampleTypes.clear();
    delete m_interface;
    m_interface = nullptr;
    m_isRunning = false;
    if (m_input) {
        // Deleting an input that is still capturing makes it emit its final signals; disconnecting
        // first keeps them out of an object that is half cleared.
        m_input->disconnect(this);
        delete m_input;
        m_input = nullptr;
    }
    if (m_output) {
        m_output->disconnect(this);
        delete m_output;
        m_output = nullptr;
    }
    delete m_playFile;
    m_playFile = nullptr;
    // Must follow the deletion of the input, whose destructor may still write the last samples and
    // the wave header into this file.
    delete m_recordFile;
    m_recordFile = nullptr;
}

void HxAudioDeviceInfo::initData()
{
    clearData();
    m_interface = createAudioInterface(m_id, m_mode);
    if (!m_interface) {
        qCWarning(lcDeviceInfo) << "HxAudioDeviceInfo create or getInterface fail  " << m_id;
        return;
    }
    // Filled before the state check, so a device that is not activated still has its endpoint
    // details, though its format lists stay empty.
    m_endpoint = toEndpointInfo(m_interface->device);
    if (m_interface->state != 2) {
        qCDebug(lcDeviceInfo) << "m_interface state is " << m_interface->state
                              << "  not activated, so return;";
        return;
    }
    probe();
}

// Varies one field at a time from the mix format. With a mix of 48000 Hz, 2 channels and 16 bits,
// the rate 44100 is tried as 44100/2/16, so a listed rate and a listed size have not been tried
// together.
void HxAudioDeviceInfo::probe()
{
    const HX_AUDIO_FORMAT_H mix = m_interface->mixFormat;
    auto accepts = [this](const HX_AUDIO_FORMAT_H &f) { return ::isFormatSupported(m_interface, f); };
    for (int rate : probeRates) {
        HX_AUDIO_FORMAT_H f = mix;
        f.sampleRate = rate;
        if (accepts(f))
            m_sampleRates.append(rate);
    }
    for (int channels = 1; channels <= 18; ++channels) {
        HX_AUDIO_FORMAT_H f = mix;
        f.channels = channels;
        if (accepts(f))
            m_channelCounts.append(channels);
    }
    for (int size : probeSizes) {
        HX_AUDIO_FORMAT_H f = mix;
        f.sampleSize = size;
        if (accepts(f))
            m_sampleSizes.append(size);
    }
    for (int type : {0, 1}) {
        HX_AUDIO_FORMAT_H f = mix;
        f.sampleType = type;
        if (accepts(f))
            m_sampleTypes.append(type);
    }
}

bool HxAudioDeviceInfo::isFormatSupported(const HX_AUDIO_FORMAT_H &format) const
{
    return ::isFormatSupported(m_interface, format);
}

// Keeps the sample rate of the mix format. The size is the first of 16, 32 and 8 that probe()
// listed, the channel count the first of 2 and 1: a device listing 24 and 32 bits gets 32, one
// listing only 24 keeps the mix size. Without an interface the base is a default-constructed
// format.
HX_AUDIO_FORMAT_H HxAudioDeviceInfo::preferredFormat() const
{
    HX_AUDIO_FORMAT_H f = m_interface ? m_interface->mixFormat : HX_AUDIO_FORMAT_H();
    for (int size : {16, 32, 8}) {
        if (m_sampleSizes.contains(size)) {
            f.sampleSize = size;
            break;
        }
    }
    for (int channels : {2, 1}) {
        if (m_channelCounts.contains(channels)) {
            f.channels = channels;
            break;
        }
    }
    f.sampleType = 0;
    qCDebug(lcDeviceInfo) << "preferred format is "
                          << " channel " << f.channels << " sample rate " << f.sampleRate << " sample size "
                          << f.sampleSize << " sample type pcm";
    return f;
}

HxAudio::State HxAudioDeviceInfo::playState() const
{
    if (m_mode == HxAudio::InputMode && m_input)
        return m_input->state();
    if (m_mode == HxAudio::OutputMode && m_output)
        return m_output->state();
    return HxAudio::StoppedState;
}

double HxAudioDeviceInfo::volume() const
{
    if (m_mode == HxAudio::InputMode && m_input)
        return m_input->volume();
    if (m_mode == HxAudio::OutputMode && m_output)
        return m_output->volume();
    return 0.0;
}

void HxAudioDeviceInfo::setVolume(double volume)
{
    if (m_mode == HxAudio::InputMode && m_input)
        m_input->setVolume(volume);
    else if (m_mode == HxAudio::OutputMode && m_output)
        m_output->setVolume(volume);
}

bool HxAudioDeviceInfo::isMute() const
{
    if (m_mode == HxAudio::InputMode && m_input)
        return m_input->isMute();
    if (m_mode == HxAudio::OutputMode && m_output)
        return m_output->isMute();
    return true;
}

void HxAudioDeviceInfo::setIsMute(bool mute)
{
    if (m_mode == HxAudio::InputMode && m_input)
        m_input->setMute(mute);
    else if (m_mode == HxAudio::OutputMode && m_output)
        m_output->setMute(mute);
}

void HxAudioDeviceInfo::setDeviceState(const QString &state)
{
    if (m_endpoint.state == state)
        return;
    m_endpoint.state = state;
    // Formats are probed only for an activated device, so they are read again now; initData() also
    // drops a running input or output. The signal comes last, so receivers see the new lists.
    if (state == QLatin1String("active"))
        initData();
    Q_EMIT deviceStateChanged();
}

void HxAudioDeviceInfo::setisRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void HxAudioDeviceInfo::start(QString waveFile)
{
    if (m_mode == HxAudio::InputMode)
        startRecord(waveFile);
    else if (m_mode == HxAudio::OutputMode)
        startPlay(waveFile);
}

void HxAudioDeviceInfo::stop()
{
    if (m_mode == HxAudio::InputMode)
        stopRecord();
    else if (m_mode == HxAudio::OutputMode)
        stopPlay();
}

void HxAudioDeviceInfo::startRecord(const QString &file)
{
    if (QFile::exists(file)) {
        qCDebug(lcDeviceInfo) << "remove " << file;
        QFile::remove(file);
    }
    // Has to run before the new file is created, because clearData() deletes m_recordFile, and
    // before preferredFormat(), which reads the lists filled here.
    initData();
    m_recordFile = new QFile(file);
    if (!m_recordFile->open(QIODevice::WriteOnly))
        qCWarning(lcDeviceInfo) << "cannot write" << file << m_recordFile->errorString();
    HX_AUDIO_FORMAT_H format = preferredFormat();
    startRecord(m_recordFile, format);
}

// The device stays the caller's: it must be open, seekable and alive until the capture stops. The
// input closes it after writing the header.
void HxAudioDeviceInfo::startRecord(QIODevice *device, HX_AUDIO_FORMAT_H &format)
{
    m_format = format;
    if (m_input) {
        m_input->setFormat(format);
    } else {
        m_input = new HxAudioIoInput(this, format);
        connect(m_input, &HxAbstractAudioInput::errorChanged, this, &HxAudioDeviceInfo::slot_errorChanged);
        connect(m_input, &HxAbstractAudioInput::stateChanged, this, &HxAudioDeviceInfo::slot_stateChanged);
        connect(m_input, &HxAbstractAudioInput::sig_dbChanged, this, &HxAudioDeviceInfo::sig_dbChanged);
    }
    m_input->start(device);
}

void HxAudioDeviceInfo::startPlay(const QString &file)
{
    // Connected once, on creation, and kept for later plays; connecting on each play would deliver
    // every signal several times.
    if (!m_output) {
        m_output = new HxWaveAudioOutput(this, m_format);
        connect(m_output, &HxAbstractAudioOutput::errorChanged, this, &HxAudioDeviceInfo::slot_errorChanged);
        connect(m_output, &HxAbstractAudioOutput::stateChanged, this, &HxAudioDeviceInfo::slot_stateChanged);
        connect(m_output, &HxAbstractAudioOutput::sig_dbChanged, this, &HxAudioDeviceInfo::sig_dbChanged);
    }
    qCDebug(lcDeviceInfo) << "use " + deviceName() + " to play";
    m_output->start(file);
}

void HxAudioDeviceInfo::stopRecord()
{
    // Stopping comes first, because the input writes the wave header at that point and needs the
    // file still open.
    if (m_input)
        m_input->stop();
    if (m_recordFile && m_recordFile->isOpen())
        m_recordFile->close();
}

void HxAudioDeviceInfo::stopPlay()
{
    if (m_output)
        m_output->stop();
    if (m_playFile && m_playFile->isOpen())
        m_playFile->close();
}

// NoError arrives here too, since the input reports it once a failure has been cleaned up.
void HxAudioDeviceInfo::slot_errorChanged(HxAudio::Error error)
{
    qCDebug(lcDeviceInfo) << deviceName() << "error" << error;
    Q_EMIT sig_errorChanged(error);
}

void HxAudioDeviceInfo::slot_stateChanged(HxAudio::State state)
{
    qCDebug(lcDeviceInfo) << deviceName() << "state" << state;
    if (state == HxAudio::StoppedState) {
        QIODevice *file = m_mode == HxAudio::InputMode ? static_cast<QIODevice *>(m_recordFile) : m_playFile;
        if (file && file->isOpen())
            file->close();
        setisRunning(false);
    } else {
        setisRunning(true);
    }
    Q_EMIT sig_stateChanged(state);
}
