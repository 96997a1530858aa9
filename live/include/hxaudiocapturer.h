#pragma once

#include "hxmediasource.h"

class HxAudioCapturerPrivate;

// The microphone, by the name the sound server gives it (on this system the
// PulseAudio source names that Qt Multimedia lists as input devices).
//
// While active, the input device whose name is `deviceName` is recorded
// (44100 Hz, signed 16-bit stereo, converted by the server), and twice a
// second everything recorded so far goes to the sinks, time-stamped with the
// wall clock in milliseconds since the epoch. A name that matches no device
// leaves the capturer active and silent.
//
// It records through a connection of its own that it closes when it stops,
// not through QAudioInput: Qt 5.15's PulseAudio back-end closes its shared
// connection from an exit handler and now and then aborts the process there.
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
