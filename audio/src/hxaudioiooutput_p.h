#pragma once

#include "hxaudio.h"

// The render counterpart of the capture. Nothing in the library creates it;
// it has its interface only: every start fails with an open error.
class MIVONAUDIO_EXPORT HxAudioIoOutput : public HxAbstractAudioOutput
{
    Q_OBJECT
public:
    explicit HxAudioIoOutput(QObject *parent = nullptr);

    void start(const QString &fileName) override;
    void start(QIODevice *device) override;
    void stop() override { }
    void setNotifyInterval(int ms) override { m_notifyInterval = qMax(ms, 0); }
    int notifyInterval() const override { return m_notifyInterval; }
    qint64 processedUSecs() const override { return 0; }
    qint64 elapsedUSecs() const override { return 0; }
    HxAudio::Error error() const override { return m_error; }
    HxAudio::State state() const override { return HxAudio::StoppedState; }
    void setFormat(const HX_AUDIO_FORMAT_H &format) override { m_format = format; }
    HX_AUDIO_FORMAT_H format() const override { return m_format; }
    void setVolume(double volume) override { m_volume = volume; }
    double volume() const override { return m_volume; }
    QString category() const override { return m_category; }
    void setCategory(const QString &category) override { m_category = category; }
    bool isMute() const override { return false; }
    void setMute(bool) override { }

public Q_SLOTS:
    void processBuffer() { }

private:
    HX_AUDIO_FORMAT_H m_format;
    HxAudio::Error m_error = HxAudio::NoError;
    double m_volume = 1.0;
    int m_notifyInterval = 0;
    QString m_category;
};

// Zero-order-hold resampling of interleaved float frames; 0 on success
// (outFramesGenerated set), -1 on failure.
MIVONAUDIO_EXPORT int resampleFrames(const float *in, int inFrames, int channels, int bytesPerSample,
                                     double ratio, float *out, int *outFramesGenerated);
