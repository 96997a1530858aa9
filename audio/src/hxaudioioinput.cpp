/*
 * Captures sound into an open, seekable device as a wave file. start() opens the stream, writes a
 * blank header and starts a watchdog thread. The sound server's thread only stores fragments in
 * m_incoming and queues processBuffer(), which takes them out, reports the level and writes them.
 * A stop, a write error, a failed stream or a watchdog timeout ends in clearState(), which
 * completes the file and takes down the thread and the stream. State changes are made under
 * m_mutex, while m_incomingMutex covers the incoming bytes.
 */
#include "hxaudioioinput_p.h"

#include "hxaudiodeviceinfo.h"
#include "hxendpoints_p.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcAudioInput, "Hx.audioioinput")

HxAudioProcessThread::HxAudioProcessThread(HxPulse::Event *event, QObject *device, bool renderMode)
    : m_event(event)
    , m_device(device)
    , m_renderMode(renderMode)
{
}

// Watches that data keeps coming. Each time a wait ends without the event, dataCount() is compared
// with the value of the last such check: 40 then 57 goes on, 57 then 57 means nothing arrived in
// between and the capture is given up.
void HxAudioProcessThread::run()
{
    auto *input = qobject_cast<HxAudioIoInput *>(m_device);
    if (m_renderMode || !input)
        return;
    input->keepRunning = 1;
    int seen = input->dataCount();
    forever {
        const bool woken = m_event->wait(waitMs);
        {
            QMutexLocker lock(input->mutex());
            if (input->state() != HxAudio::ActiveState || input->keepRunning.loadAcquire() == 0)
                return;
        }
        if (woken)
            continue;
        const int now = input->dataCount();
        if (now == seen) {
            qCCritical(lcAudioInput) << "Returned while waiting for event.";
            // Left alone the capture would stay "running" with nothing coming.
            QMetaObject::invokeMethod(input, &HxAudioIoInput::waitTimedOut, Qt::QueuedConnection);
            return;
        }
        seen = now;
    }
}

HxAudioIoInput::HxAudioIoInput(HxAudioDeviceInfo *owner, const HX_AUDIO_FORMAT_H &format)
    : m_deviceId(owner ? owner->deviceId() : QString())
{
    setFormat(format);
}

HxAudioIoInput::~HxAudioIoInput()
{
    qCDebug(lcAudioInput) << "HxAudioIoInput::~HxAudioIoInput" << m_deviceId;
    if (m_state != HxAudio::StoppedState)
        clearState();
    m_stream.reset();
    delete m_interface;
}

void HxAudioIoInput::start(QIODevice *device)
{
    if (!initStart()) {
        qCWarning(lcAudioInput) << "HxAudioIoInput::start"
                                << " initStart fail";
        return;
    }
    m_eventDevice = device;
    // Reserves the room for the header ahead of the samples. Data that has arrived since the
    // stream opened waits in m_incoming, because processBuffer() is only queued.
    writeWaveFileHead();
    {
        QMutexLocker lock(&m_mutex);
        m_state = HxAudio::ActiveState;
    }
    Q_EMIT stateChanged(HxAudio::ActiveState);
    m_processThread->start(QThread::TimeCriticalPriority);
}

void HxAudioIoInput::stop()
{
    if (m_state != HxAudio::StoppedState)
        clearState();
}

void HxAudioIoInput::setBufferSize(int value)
{
    if (m_state != HxAudio::ActiveState && m_state != HxAudio::StoppedState)
        m_requestedBufferSize = value;
}

// For 16-bit stereo this gives 10240 * 16 * 2 / 8 = 40960 bytes.
int HxAudioIoInput::bufferSize() const
{
    // A 10 240-frame buffer, as the shared engine gives for this request.
    return 10240 * m_format.sampleSize * m_format.channels / 8;
}

// Derived from the bytes written: 192000 bytes of 16-bit stereo at 48000 Hz are 48000 frames, so
// 1000000 microseconds. The guard keeps both divisors above zero; below 8 bits, sampleSize / 8
// would be 0.
qint64 HxAudioIoInput::processedUSecs() const
{
    if (m_state == HxAudio::StoppedState || m_format.sampleSize < 8 || m_format.channels <= 0
        || m_format.sampleRate <= 0)
        return 0;
    return qint64(m_totalBytes * 1000000ULL / quint64(m_format.sampleSize / 8 * m_format.channels)
                  / quint64(m_format.sampleRate));
}

qint64 HxAudioIoInput::elapsedUSecs() const
{
    return m_state == HxAudio::StoppedState || !m_clock.isValid() ? 0 : m_clock.elapsed() * 1000;
}

void HxAudioIoInput::setFormat(const HX_AUDIO_FORMAT_H &format)
{
    if (m_state != HxAudio::StoppedState)
        return;
    m_format = format;
    // The empty call asks whether a level can be computed for this format; a negative result turns
    // off the level signal in processBuffer().
    m_hasLevel = peakLevel(nullptr, 0, format) >= 0;
}

// The value is kept in m_volume, so one set while no stream is open is applied by initStart().
void HxAudioIoInput::setVolume(double volume)
{
    m_volume = volume;
    if (m_stream && !m_stream->setVolume(volume))
        qCWarning(lcAudioInput) << "Could not set audio volume.";
}

bool HxAudioIoInput::isMute() const
{
    return endpointIsMute(m_interface);
}

void HxAudioIoInput::setMute(bool mute)
{
    if (m_interface)
        setEndpointMute(m_interface, mute);
}

// Sets m_error before errorOccurred(), because clearState() reads it to decide whether to announce
// NoError afterwards.
bool HxAudioIoInput::failStart(const char *message)
{
    qCWarning(lcAudioInput) << "HxAudioIoInput::initStart" << message;
    m_error = HxAudio::OpenError;
    errorOccurred(HxAudio::OpenError);
    return false;
}

bool HxAudioIoInput::initStart()
{
    // Once stop() returns, the old watchdog thread has ended, so the m_event it was using can be
    // replaced below.
    if (m_state == HxAudio::ActiveState)
        stop();
    if (m_interface) {
        qCDebug(lcAudioInput)
            << "HxAudioIoInput initStart m_interface is not null, so, delete and create new";
        m_stream.reset();
        delete m_interface;
        m_interface = nullptr;
    }
    m_interface = createAudioInterface(m_deviceId, HxAudio::InputMode);
    if (!m_interface || m_interface->state != 2)
        return failStart("create or get interface fail, return");
    if (m_format.sampleRate <= 0 || m_format.sampleSize <= 0 || m_format.channels <= 0)
        return failStart("convert to native format fail, return");
    if (!isFormatSupported(m_interface, m_format))
        return failStart(" is format supported fail, return");
    m_event.reset(new HxPulse::Event);
    m_stream.reset(new HxPulse::RecordStream);
    m_pending = 0;
    // Reserved, so that emptying them between drains keeps the memory.
    m_buffer.reserve(1 << 16);
    {
        std::lock_guard<std::mutex> lock(m_incomingMutex);
        m_incoming.reserve(1 << 16);
        m_incoming.resize(0);
    }
    if (!m_stream->open(
            m_deviceId, {m_format.sampleRate, m_format.channels, m_format.sampleSize, m_format.sampleType},
            [this] { onData(); }, [this](const void *data, size_t size) { onFragment(data, size); })) {
        m_stream.reset();
        return failStart("Could not initialize audio client.");
    }
    if (!m_stream->setVolume(m_volume))
        qCWarning(lcAudioInput) << "Could not acquire volume control.";
    m_processThread = new HxAudioProcessThread(m_event.get(), this, false);
    m_clock.start();
    m_totalBytes = 0;
    return true;
}

void HxAudioIoInput::onFragment(const void *data, size_t size)
{
    // On the sound server's thread: copy, nothing else.
    std::lock_guard<std::mutex> lock(m_incomingMutex);
    // A null pointer means size bytes without data, filled with silence: 0x80 is the midpoint of
    // unsigned 8-bit samples, 0 that of the other sizes.
    if (data)
        m_incoming.append(static_cast<const char *>(data), int(size));
    else
        m_incoming.append(int(size), m_format.sampleSize == 8 ? char(0x80) : char(0));
}

void HxAudioIoInput::onData()
{
    // On the sound server's thread: count and queue, nothing else. One call
    // at a time is pending; it drains whatever has arrived by then.
    m_dataCount.fetchAndAddRelaxed(1);
    if (m_pending.testAndSetAcquire(0, 1))
        QMetaObject::invokeMethod(this, &HxAudioIoInput::processBuffer, Qt::QueuedConnection);
}

void HxAudioIoInput::processBuffer()
{
    // Cleared before the bytes are taken. Cleared afterwards, a fragment arriving between the two
    // steps would queue no call and would wait for the next one.
    m_pending.storeRelease(0);
    QMutexLocker lock(&m_mutex);
    if (m_state != HxAudio::ActiveState || !m_stream)
        return;
    const qint64 bytes = takeIncoming();
    if (bytes > 0) {
        if (m_hasLevel)
            Q_EMIT sig_dbChanged(peakLevel(m_buffer.constData(), bytes, m_format));
        // A null device counts as -1 and takes the same error path as a short write; m_totalBytes
        // then leaves this drain out of the header.
        const qint64 written = m_eventDevice ? m_eventDevice->write(m_buffer.constData(), bytes) : -1;
        if (written < bytes) {
            qCWarning(lcAudioInput) << "HxAudioIoInput::processBuffer"
                                    << " written " << written << "  < " << bytes;
            m_error = HxAudio::IOError;
            // errorOccurred() leads to clearState(), which locks m_mutex itself, so it has to be
            // released here.
            lock.unlock();
            errorOccurred(HxAudio::IOError);
            return;
        }
        m_totalBytes += quint64(bytes);
    }
    if (m_stream->isFailed()) {
        // The stream failed under us (the server went away); what came
        // before it is in the file.
        m_error = HxAudio::FatalError;
        lock.unlock();
        errorOccurred(HxAudio::FatalError);
    }
}

void HxAudioIoInput::writeLeftover()
{
    // What came after the last drain (less than a fragment) belongs to the
    // recording too.
    QMutexLocker lock(&m_mutex);
    if (m_state != HxAudio::ActiveState || m_error != HxAudio::NoError || !m_eventDevice)
        return;
    const qint64 bytes = takeIncoming();
    if (bytes > 0 && m_eventDevice->write(m_buffer.constData(), bytes) == bytes)
        m_totalBytes += quint64(bytes);
}

// Swaps instead of copying, so the sound server's thread is held up only briefly and gets the
// emptied buffer to fill. The bytes stay in m_buffer until the next call.
qint64 HxAudioIoInput::takeIncoming()
{
    m_buffer.resize(0);
    std::lock_guard<std::mutex> lock(m_incomingMutex);
    m_buffer.swap(m_incoming);
    return m_buffer.size();
}

// Runs queued on this object's thread, because clearState() waits for the watchdog thread, which
// cannot wait for itself. The capture may have stopped in the meantime, hence the state check.
void HxAudioIoInput::waitTimedOut()
{
    if (m_state != HxAudio::ActiveState)
        return;
    m_error = HxAudio::FatalError;
    errorOccurred(HxAudio::FatalError);
}

void HxAudioIoInput::errorOccurred(HxAudio::Error error)
{
    if (error != HxAudio::NoError)
        qCWarning(lcAudioInput) << "HxAudioIoInput::errorOccurred"
                                << " error occured " << error;
    // The recording so far stays readable: clearState finalises its header.
    Q_EMIT errorChanged(error);
    clearState();
}

// The order matters. writeLeftover() does nothing unless the state is still Active, and the header
// must be written before Stopped is announced, because the owner closes the file on that signal.
void HxAudioIoInput::clearState()
{
    qCDebug(lcAudioInput) << "HxAudioIoInput::clearState" << m_deviceId;
    Q_EMIT sig_dbChanged(0);
    writeLeftover();
    writeWaveFileEnd(m_totalBytes);
    if (m_state != HxAudio::StoppedState) {
        {
            QMutexLocker lock(&m_mutex);
            m_state = HxAudio::StoppedState;
        }
        Q_EMIT stateChanged(HxAudio::StoppedState);
    }
    if (m_error != HxAudio::NoError) {
        {
            QMutexLocker lock(&m_mutex);
            m_error = HxAudio::NoError;
        }
        Q_EMIT errorChanged(HxAudio::NoError);
    }
    if (m_processThread) {
        // The state is already Stopped, so the thread leaves at its next check even if run() sets
        // keepRunning back to 1 after this line; the event cuts its wait short.
        keepRunning = 0;
        m_event->set();
        m_processThread->wait();
        m_processThread->deleteLater();
        m_processThread = nullptr;
    }
    m_stream.reset();
    m_eventDevice = nullptr;
}

void HxAudioIoInput::writeWaveFileHead()
{
    if (!m_eventDevice) {
        qCWarning(lcAudioInput) << "io device is nullptr";
        return;
    }
    if (!m_eventDevice->isOpen()) {
        qCWarning(lcAudioInput) << "io device is not opened";
        return;
    }
    const QByteArray zeros(waveHeaderSize, 0);
    if (m_eventDevice->write(zeros) != waveHeaderSize)
        qCWarning(lcAudioInput) << "io device write waveheader fail ";
}

void HxAudioIoInput::writeWaveFileEnd(quint64 dataBytes)
{
    if (!m_eventDevice) {
        qCWarning(lcAudioInput) << "io device is nullptr";
        return;
    }
    if (!m_eventDevice->isOpen()) {
        qCWarning(lcAudioInput) << "io device is not opened";
        return;
    }
    // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes per frame, which at 48000 Hz makes the byte
    // rate below 192000.
    const quint16 blockAlign = quint16(m_format.channels * m_format.sampleSize / 8);
    char h[waveHeaderSize] = {};
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h + at); };
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file. The header ends at byte 46, so 38 of
    // it count: 1000 data bytes give 1038.
    put32(4, quint32(dataBytes) + 38);
    memcpy(h + 8, "WAVEfmt ", 8);
    // A format chunk of 18 bytes is the basic 16 plus the extension length at offset 36, which is
    // zero here. Format tag 1 is integer PCM and 3 is IEEE float.
    put32(16, 18);
    put16(20, m_format.sampleType == 0 ? 1 : 3);
    put16(22, quint16(m_format.channels));
    put32(24, quint32(m_format.sampleRate));
    put32(28, quint32(m_format.sampleRate) * blockAlign);
    put16(32, blockAlign);
    put16(34, quint16(m_format.sampleSize));
    put16(36, 0);
    memcpy(h + 38, "data", 4);
    put32(42, quint32(dataBytes));
    if (!m_eventDevice->seek(0) || m_eventDevice->write(h, waveHeaderSize) != waveHeaderSize)
        qCWarning(lcAudioInput) << "io device write waveheader fail ";
    m_eventDevice->close();
}
