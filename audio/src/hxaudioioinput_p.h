#pragma once

#include "hxaudio.h"
#include "hxpulseaudio.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <memory>
#include <mutex>

class HxAudioDeviceInfo;
struct HxAudioInterface;

// The capture's waiting thread. The sound server's thread queues the
// processing of new data itself; this one watches that data keeps coming and
// ends the capture after 2 s without any.
class HxAudioProcessThread : public QThread
{
    Q_OBJECT
public:
    HxAudioProcessThread(HxPulse::Event *event, QObject *device, bool renderMode);
    static constexpr int waitMs = 2000;

protected:
    void run() override;

private:
    HxPulse::Event *m_event; // set to stop; owned by the capture, which outlives the thread
    QObject *m_device;
    bool m_renderMode;
};

// Records a microphone into a QIODevice as a WAV file while reporting its
// level. Lives on the thread of its device object.
class MIVONAUDIO_EXPORT HxAudioIoInput : public HxAbstractAudioInput
{
    Q_OBJECT
public:
    HxAudioIoInput(HxAudioDeviceInfo *owner, const HX_AUDIO_FORMAT_H &format);
    ~HxAudioIoInput() override;

    static constexpr int waveHeaderSize = 46;

    void start(QIODevice *device) override;
    void stop() override;
    int periodSize() const override { return 0; }
    void setBufferSize(int value) override;
    int bufferSize() const override;
    void setNotifyInterval(int ms) override { m_notifyInterval = qMax(ms, 0); }
    int notifyInterval() const override { return m_notifyInterval; }
    qint64 processedUSecs() const override;
    qint64 elapsedUSecs() const override;
    HxAudio::Error error() const override { return m_error; }
    HxAudio::State state() const override { return m_state; }
    void setFormat(const HX_AUDIO_FORMAT_H &format) override;
    HX_AUDIO_FORMAT_H format() const override { return m_format; }
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    bool isMute() const override;
    void setMute(bool mute) override;

    // Read by the process thread under the mutex.
    QMutex *mutex() { return &m_mutex; }
    QAtomicInt keepRunning;
    int dataCount() const { return m_dataCount.loadRelaxed(); }

public Q_SLOTS:
    void processBuffer();
    void waitTimedOut();

private:
    bool initStart();
    bool failStart(const char *message);
    void errorOccurred(HxAudio::Error error);
    void clearState();
    void writeWaveFileHead();
    void writeWaveFileEnd(quint64 dataBytes);
    void writeLeftover();
    qint64 takeIncoming();
    void onData();
    void onFragment(const void *data, size_t size);

    QString m_deviceId;
    HxAudioInterface *m_interface = nullptr;
    std::unique_ptr<HxPulse::RecordStream> m_stream;
    double m_volume = 1.0;
    QMutex m_mutex;
    HxAudio::State m_state = HxAudio::StoppedState;
    HxAudio::Error m_error = HxAudio::NoError;
    HX_AUDIO_FORMAT_H m_format;
    quint64 m_totalBytes = 0;
    QElapsedTimer m_clock;
    int m_notifyInterval = 0;
    int m_requestedBufferSize = 4096;
    std::unique_ptr<HxPulse::Event> m_event;
    HxAudioProcessThread *m_processThread = nullptr;
    QIODevice *m_eventDevice = nullptr;
    bool m_hasLevel = false;
    QAtomicInt m_pending;
    QAtomicInt m_dataCount;
    // Fragments copied on the sound server's thread, waiting for the next
    // drain; swapped with m_buffer, so both keep their memory.
    std::mutex m_incomingMutex;
    QByteArray m_incoming;
    QByteArray m_buffer;
};
