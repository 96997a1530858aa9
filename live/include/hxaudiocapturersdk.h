#pragma once

#include "hxmediasource.h"

class HxAudioCapturerSdkPrivate;

// The microphone through the media SDK's audio capture.
//
// While active, the SDK captures the device "audio=" + `deviceName` at
// 44100 Hz, signed 16-bit stereo, and every block it delivers goes to the
// sinks with the SDK's own time stamp; `sampleVolume` (0 to 100) follows the
// level of the last ten blocks, four times a second. The SDK handle lives
// exactly while the capturer is active.
class MIVONLIVE_EXPORT HxAudioCapturerSdk : public HxMediaSource
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(int sampleVolume READ sampleVolume NOTIFY sampleVolumeChanged)

public:
    explicit HxAudioCapturerSdk(QObject *parent = nullptr);
    ~HxAudioCapturerSdk() override;

    QString deviceName() const;
    // An active capturer moves to the new device at once, and becomes
    // inactive when it cannot.
    void setDeviceName(const QString &name);

    int sampleVolume() const;
    void setSampleVolume(int volume);

Q_SIGNALS:
    void deviceNameChanged();
    void sampleVolumeChanged();

protected:
    bool _q_start() override;
    void _q_stop() override;

private:
    Q_DECLARE_PRIVATE(HxAudioCapturerSdk)
    Q_DISABLE_COPY(HxAudioCapturerSdk)
};
