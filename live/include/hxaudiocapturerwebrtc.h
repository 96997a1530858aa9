#pragma once

#include "hxmediasource.h"

class HxAudioCapturerWebRtcPrivate;

// The microphone through the real-time publish/subscribe library.
//
// While active, every block the library captures from the device named
// `deviceName` goes to the sinks, time-stamped with the media SDK's clock
// (signed 16-bit stereo), and `sampleVolume` (0 to 100) follows the level of
// the last ten blocks, four times a second. Blocks arrive on a thread of the
// library and reach the sinks through the capturer's own thread.
class MIVONLIVE_EXPORT HxAudioCapturerWebRtc : public HxMediaSource
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(int sampleVolume READ sampleVolume NOTIFY sampleVolumeChanged)

public:
    explicit HxAudioCapturerWebRtc(QObject *parent = nullptr);
    ~HxAudioCapturerWebRtc() override;

    QString deviceName() const;
    // An active capturer moves to the new device at once, and becomes
    // inactive when it cannot.
    void setDeviceName(const QString &name);

    int sampleVolume() const;
    void setSampleVolume(int volume);

Q_SIGNALS:
    void deviceNameChanged();
    void sampleVolumeChanged(int volume);

protected:
    bool _q_start() override;
    void _q_stop() override;

private:
    Q_DECLARE_PRIVATE(HxAudioCapturerWebRtc)
    Q_DISABLE_COPY(HxAudioCapturerWebRtc)
};
