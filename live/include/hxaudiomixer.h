#pragma once

#include "hxaudiosink.h"
#include "hxmediasource.h"

class HxAudioMixerPrivate;

// Mixes the audio of the sources it is added to (as their sink) into one
// stream, with the media SDK's mixer, and hands the mix to its own sinks in
// blocks of 2048 values (1024 stereo frames).
//
// A source lands in the mix slot that its mixerChannel() names: capturers in
// slot 1, which paces the mix (no capturer block, no output), the audio
// players in slot 2, the video player in slot 3, the WebRTC subscriber in
// slot 4. Slots 1 to 3 follow channel 1 to 3's volume (0 to 100) and mute;
// slot 4 keeps the SDK's full volume. Volumes and mutes set while the mixer is
// inactive take effect when it starts.
class MIVONLIVE_EXPORT HxAudioMixer : public HxMediaSource, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)
    Q_PROPERTY(bool channel1Mute READ isChannel1Mute WRITE setChannel1Mute NOTIFY channel1MuteChanged)
    Q_PROPERTY(bool channel2Mute READ isChannel2Mute WRITE setChannel2Mute NOTIFY channel2MuteChanged)
    Q_PROPERTY(bool channel3Mute READ isChannel3Mute WRITE setChannel3Mute NOTIFY channel3MuteChanged)
    Q_PROPERTY(int channel1Volume READ channel1Volume WRITE setChannel1Volume NOTIFY channel1VolumeChanged)
    Q_PROPERTY(int channel2Volume READ channel2Volume WRITE setChannel2Volume NOTIFY channel2VolumeChanged)
    Q_PROPERTY(int channel3Volume READ channel3Volume WRITE setChannel3Volume NOTIFY channel3VolumeChanged)

public:
    explicit HxAudioMixer(QObject *parent = nullptr);
    ~HxAudioMixer() override;

    bool isChannel1Mute() const;
    bool isChannel2Mute() const;
    bool isChannel3Mute() const;
    void setChannel1Mute(bool mute);
    void setChannel2Mute(bool mute);
    void setChannel3Mute(bool mute);

    int channel1Volume() const;
    int channel2Volume() const;
    int channel3Volume() const;
    void setChannel1Volume(int volume);
    void setChannel2Volume(int volume);
    void setChannel3Volume(int volume);

    // Called on the thread of each source's delivery.
    void presentAudioEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override;

Q_SIGNALS:
    void channel1MuteChanged();
    void channel2MuteChanged();
    void channel3MuteChanged();
    void channel1VolumeChanged();
    void channel2VolumeChanged();
    void channel3VolumeChanged();

protected:
    bool _q_start() override;
    void _q_stop() override;

private:
    Q_DECLARE_PRIVATE(HxAudioMixer)
    Q_DISABLE_COPY(HxAudioMixer)
};
