#pragma once

#include "hxmediasource.h"

class HxAudioCapturerPrivate;

// The microphone through Qt Multimedia.
//
// While active, the input device whose name is `deviceName` is recorded
// (44100 Hz, signed 16-bit stereo, or the device's nearest format), and twice
// a second everything recorded so far goes to the sinks, time-stamped with
// the wall clock in milliseconds since the epoch. A name that matches no
// device leaves the capturer active and silent.
class MIVONLIVE_EXPORT HxAudioCapturer : public HxMediaSource
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)

public:
    explicit HxAudioCapturer(QObject *parent = nullptr);
    ~HxAudioCapturer() override;

    QString deviceName() const;
    void setDeviceName(const QString &name);

Q_SIGNALS:
    void deviceNameChanged();

protected:
    bool _q_start() override;
    void _q_stop() override;

private:
    Q_DECLARE_PRIVATE(HxAudioCapturer)
    Q_DISABLE_COPY(HxAudioCapturer)
};
