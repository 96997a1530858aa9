#pragma once

#include "hxmediasource.h"

#include <QDataStream>
#include <QUrl>

class HxMediaPlayerPrivate;

// The base of the audio and video players: what they play, where they are,
// how loud and how fast. Changing the source or the speaker always stops the
// player; it starts again by itself only with autoPlay set.
class MIVONLIVE_EXPORT HxMediaPlayer : public HxMediaSource
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(QString speakerName READ speakerName WRITE setSpeakerName NOTIFY speakerNameChanged)
    Q_PROPERTY(int speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool freezeUpdate READ freezeUpdate WRITE setFreezeUpdate NOTIFY freezeUpdateChanged)

public:
    enum Status {
        Stopped = 0,
        Paused = 1,
        Playing = 2,
    };
    Q_ENUM(Status)

    ~HxMediaPlayer() override;

    Status status() const;

    QUrl source() const;
    void setSource(const QUrl &url);

    // Seconds.
    double position() const;
    void setPosition(double position);
    double duration() const;
    void setDuration(double duration);

    // 0 to 100; other values are ignored.
    double volume() const;
    void setVolume(double volume);

    // The output device for playback; empty: the default device.
    QString speakerName() const;
    void setSpeakerName(const QString &name);

    // 1 (normal) to 5 (twice as fast); other values are ignored.
    int speed() const;
    void setSpeed(int speed);

    // While set, the player leaves `position` to the caller.
    bool freezeUpdate() const;
    void setFreezeUpdate(bool freeze);

    bool isAutoPlay() const;
    void setAutoPlay(bool autoPlay);

    // Registers Status as "HxMediaPlayer::Status" with the meta-type system
    // and its QDataStream form (a 32-bit int). Only the first call does it.
    static void registerMetatypes();

public Q_SLOTS:
    virtual void play();
    virtual void pause();
    virtual void stop();
    virtual void seek(double pos);

Q_SIGNALS:
    void statusChanged(HxMediaPlayer::Status status);
    void sourceChanged();
    void speakerNameChanged();
    void positionChanged(double value);
    void durationChanged(double value);
    void volumeChanged();
    void speedChanged();
    void freezeUpdateChanged();

protected:
    HxMediaPlayer(HxMediaPlayerPrivate &d, QObject *parent);

    void setStatus(Status status);

    virtual void onUrlChanged(const QUrl &url);
    virtual void onVolumeChanged(double volume);
    virtual void onSpeakerNameChanged(const QString &name);
    virtual void onSpeedChanged(int speed);

private:
    Q_DECLARE_PRIVATE(HxMediaPlayer)
    Q_DISABLE_COPY(HxMediaPlayer)
};

MIVONLIVE_EXPORT QDataStream &operator<<(QDataStream &stream, HxMediaPlayer::Status status);
MIVONLIVE_EXPORT QDataStream &operator>>(QDataStream &stream, HxMediaPlayer::Status &status);
