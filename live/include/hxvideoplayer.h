#pragma once

#include "hxmediaplayer.h"

class HxVideoPlayerPrivate;
class QAbstractVideoSurface;

// Plays a local media file: its sound on `speakerName`, its pictures on the
// video surface, and the PCM it plays to its audio sinks. Mixer input 2.
//
// While it plays, each picture is also written to a frame block that a memory
// source in another process can show; memoryNameChanged() announces the
// block's name once it has a picture, and "" when the player stops.
//
// At the end of the file the player stops and lets the file go.
class MIVONLIVE_EXPORT HxVideoPlayer : public HxMediaPlayer
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ surface WRITE setSurface)

public:
    explicit HxVideoPlayer(QObject *parent = nullptr);
    ~HxVideoPlayer() override;

    QAbstractVideoSurface *surface() const;
    void setSurface(QAbstractVideoSurface *surface);

    QString memoryName() const;

    MixerChannel mixerChannel() const override;
    bool event(QEvent *event) override;

public Q_SLOTS:
    void play() override;
    void pause() override;
    void stop() override;
    void seek(double pos) override;

Q_SIGNALS:
    void memoryNameChanged(const QString &name);

protected:
    bool _q_start() override;
    void _q_stop() override;
    using HxMediaPlayer::mediaEvent;
    void mediaEvent(int code) override;
    void onVolumeChanged(double volume) override;
    void onSpeedChanged(int speed) override;
    void timerEvent(QTimerEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxVideoPlayer)
    Q_DISABLE_COPY(HxVideoPlayer)
};
