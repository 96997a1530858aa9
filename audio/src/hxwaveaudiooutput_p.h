#pragma once

#include "hxaudio.h"

#include <QAudio>
#include <QAudioDeviceInfo>

class HxAudioDeviceInfo;
class HxWAVFileRead;
class QAudioOutput;

// Plays a WAV file on the Qt output device that matches a speaker.
class MIVONAUDIO_EXPORT HxWaveAudioOutput : public HxAbstractAudioOutput
{
    Q_OBJECT
public:
    HxWaveAudioOutput(HxAudioDeviceInfo *device, const HX_AUDIO_FORMAT_H &format);
    ~HxWaveAudioOutput() override;

    // The Qt device for a speaker: the one named like its id first, then one
    // with its friendly name, then the first whose name the friendly name
    // contains.
    static QAudioDeviceInfo findDevice(const QList<QAudioDeviceInfo> &devices, const QString &deviceId,
                                       const QString &deviceName, bool *found);

    void start(const QString &fileName) override;
    void start(QIODevice *device) override;
    void stop() override;
    void setNotifyInterval(int) override { }
    int notifyInterval() const override { return 0; }
    qint64 processedUSecs() const override { return 0; }
    qint64 elapsedUSecs() const override { return 0; }
    HxAudio::Error error() const override;
    HxAudio::State state() const override;
    void setFormat(const HX_AUDIO_FORMAT_H &format) override { m_format = format; }
    HX_AUDIO_FORMAT_H format() const override { return m_format; }
    void setVolume(double volume) override;
    double volume() const override;
    QString category() const override { return QString(); }
    void setCategory(const QString &) override { }
    bool isMute() const override { return false; }
    void setMute(bool) override { }

public Q_SLOTS:
    void slot_stateChanged(QAudio::State state);

private:
    void disconnectAll();

    QString m_deviceName;
    QString m_deviceId;
    HX_AUDIO_FORMAT_H m_format;
    QAudioOutput *m_audioOutput = nullptr;
    HxWAVFileRead *m_reader = nullptr;
};
