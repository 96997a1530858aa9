/*
 * Declares the object that Qt Remote Objects shares under the type name "HxAudioPlayer". Source
 * and volume are writable properties, while status, duration and position are read-only ones that
 * a remote side changes by calling slots. State changes and playback requests leave as signals.
 */
#pragma once

#include <hxmediaplayer.h>

#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QUrl>

class HxAudioPlayerAdaptorPrivate;

// The core's source of the audio player: it stores and relays; the live core
// plays. A valid source empties the video player's source first.
class HxAudioPlayerAdaptor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("RemoteObject Type", "HxAudioPlayer")
    Q_CLASSINFO("RemoteObject Signature", "5a075b83b123f42d838aedb24c3e0acdc1f4188a")
    Q_PROPERTY(HxMediaPlayer::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)

public:
    explicit HxAudioPlayerAdaptor(QObject *parent = nullptr);
    // Defined in the source file, where the private class is complete; QScopedPointer cannot
    // delete a type that is only forward declared.
    ~HxAudioPlayerAdaptor() override;

    // The process-wide source, or null.
    static HxAudioPlayerAdaptor *instance();

    HxMediaPlayer::Status status() const;
    QUrl source() const;
    double volume() const;
    double duration() const;
    double position() const;

    void setSource(const QUrl &source);
    void setVolume(double volume);

Q_SIGNALS:
    void statusChanged(HxMediaPlayer::Status status);
    void sourceChanged(QUrl url);
    void volumeChanged(double volume);
    void durationChanged(double value);
    void positionChanged(double value);
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void seekRequested(double pos);

public Q_SLOTS:
    // The replica calls these by signature, such as "setDuration(double)", so a changed name or
    // parameter type has to be changed there too.
    void setStatus(HxMediaPlayer::Status status);
    void setDuration(double value);
    void setPosition(double value);
    void play();
    void pause();
    void stop();

protected:
    // Lets a subclass supply its own private object, which this class then owns.
    HxAudioPlayerAdaptor(HxAudioPlayerAdaptorPrivate &dd, QObject *parent);

private:
    QScopedPointer<HxAudioPlayerAdaptorPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxAudioPlayerAdaptor)
};
