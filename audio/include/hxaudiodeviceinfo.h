/*
 * Wraps one audio endpoint with its name, id and state, the format values it supports, and
 * pointers to an input and an output stream. The factory starts and stops it and listens to
 * sig_dbChanged and sig_stateChanged for its tests. Stream codes enter through the two slots, and
 * the property signals keep QML up to date.
 */
#pragma once

#include "hxaudio.h"

class QFile;
struct HxAudioInterface;

// One microphone or speaker. Created, owned and driven by the device
// factory; lives on the factory's thread.
class MIVONAUDIO_EXPORT HxAudioDeviceInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QString deviceState READ deviceState NOTIFY deviceStateChanged)
    Q_PROPERTY(HxAudio::State playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMute READ isMute WRITE setIsMute NOTIFY isMuteChanged)

public:
    HxAudioDeviceInfo(const QString &deviceId, HxAudio::Mode mode);
    // QObject itself cannot be copied, so copying is written by hand; the parent and the signal
    // connections do not travel with a copy.
    HxAudioDeviceInfo(const HxAudioDeviceInfo &other);
    HxAudioDeviceInfo &operator=(const HxAudioDeviceInfo &other);
    ~HxAudioDeviceInfo() override;

    QString deviceName() const { return m_endpoint.name; }
    // Falls back to m_id while the endpoint record has no id, so the factory's lookup by id can
    // still find such a device.
    QString deviceId() const { return m_endpoint.id.isEmpty() ? m_id : m_endpoint.id; }
    QString deviceState() const { return m_endpoint.state; }
    HxAudio::Mode mode() const { return m_mode; }
    HxAudio::State playState() const;
    bool isRunning() const { return m_isRunning; }
    double volume() const;
    void setVolume(double volume);
    bool isMute() const;
    void setIsMute(bool mute);

    bool isFormatSupported(const HX_AUDIO_FORMAT_H &format) const;
    HX_AUDIO_FORMAT_H preferredFormat() const;
    // Only stores the format. The non-const reference means that a temporary cannot be passed.
    void setFromat(HX_AUDIO_FORMAT_H &format) { m_format = format; }
    void setDeviceState(const QString &state);
    void setisRunning(bool running);
    void startPlay(const QString &file);
    void startRecord(const QString &file);
    void startRecord(QIODevice *device, HX_AUDIO_FORMAT_H &format);
    void stopPlay();
    void stopRecord();
    QList<int> supportedSampleRates() const { return m_sampleRates; }
    QList<int> supportedChannelCounts() const { return m_channelCounts; }
    QList<int> supportedSampleSizes() const { return m_sampleSizes; }
    QList<int> supportedSampleTypes() const { return m_sampleTypes; }
    // A constant list, the same for every device.
    QStringList supportedCodecs() const { return {QStringLiteral("audio/pcm")}; }

    Q_INVOKABLE void start(QString waveFile);
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void deviceNameChanged();
    void deviceIdChanged();
    void deviceStateChanged();
    void playStateChanged();
    void isRunningChanged();
    void volumeChanged();
    void isMuteChanged();
    void sig_errorChanged(HxAudio::Error error);
    void sig_stateChanged(HxAudio::State state);
    void sig_dbChanged(double db);

public Q_SLOTS:
    void slot_errorChanged(HxAudio::Error error);
    void slot_stateChanged(HxAudio::State state);

private:
    void initData();
    void clearData();
    void copyFrom(const HxAudioDeviceInfo &other);
    void probe();

    // Four independent lists: 96000 in one and 8 channels in another do not promise that the pair
    // works together. Ask isFormatSupported() about a complete format.
    QList<int> m_sampleRates;
    QList<int> m_channelCounts;
    QList<int> m_sampleSizes;
    QList<int> m_sampleTypes;
    HxAudioInterface *m_interface = nullptr;
    HxEndpointInfo m_endpoint;
    HxAbstractAudioInput *m_input = nullptr;
    // Two stream pointers because the interfaces share no base beyond QObject; both start as null,
    // so check before use.
    HxAbstractAudioOutput *m_output = nullptr;
    QIODevice *m_playFile = nullptr;
    QFile *m_recordFile = nullptr;
    HX_AUDIO_FORMAT_H m_format;
    QString m_id;
    HxAudio::Mode m_mode;
    bool m_isRunning = false;
};

Q_DECLARE_METATYPE(HxAudioDeviceInfo *)
