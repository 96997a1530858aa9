#pragma once

#include "hxmediaplayer.h"

class HxAudioPlayerPrivate;

// Plays a local audio file on the default output device and hands the PCM it
// plays (interleaved 16-bit stereo at 44100 Hz, scaled by the volume) to its
// audio sinks, so the mixer can put it into the live stream. Mixer input 1.
//
// At the end of the file the player shows Stopped but keeps the file open,
// so play() starts it again at once.
class MIVONLIVE_EXPORT HxAudioPlayer : public HxMediaPlayer
{
    Q_OBJECT

public:
    explicit HxAudioPlayer(QObject *parent = nullptr);
    ~HxAudioPlayer() override;

    MixerChannel mixerChannel() const override;

public Q_SLOTS:
    void play() override;
    void pause() override;
    void stop() override;
    void seek(double pos) override;

protected:
    bool _q_start() override;
    void _q_stop() override;
    using HxMediaPlayer::mediaEvent;
    void mediaEvent(int code) override;
    void onVolumeChanged(double volume) override;
    void timerEvent(QTimerEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxAudioPlayer)
    Q_DISABLE_COPY(HxAudioPlayer)
};
