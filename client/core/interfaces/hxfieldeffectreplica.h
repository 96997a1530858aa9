/*
 * Declares the client end of the effect player interface, which a process uses much as if the
 * player were its own. Properties are read from the replica's copy and announce changes through
 * the notify signals; property writes and slot calls travel to the source. The type name and
 * signature in the class info identify the interface to Qt Remote Objects, so they must agree with
 * the source's.
 */
#pragma once

#include <hxmediaplayer.h>

#include <QRemoteObjectReplica>
#include <QString>
#include <QUrl>

class HxFieldEffectReplicaPrivate;

// The sound effect played into the lesson, as the ready and live-core
// processes see it.
class HxFieldEffectReplica : public QRemoteObjectReplica
{
    Q_OBJECT
    Q_CLASSINFO("RemoteObject Type", "HxFieldEffect")
    Q_CLASSINFO("RemoteObject Signature", "130eb665d6902b92797a8f497c51f0281926114a")
    Q_PROPERTY(HxMediaPlayer::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)

public:
    // Binds the replica to `node` under `name`; an empty name is the type name.
    explicit HxFieldEffectReplica(QRemoteObjectNode *node, const QString &name = QString());
    // Defined in the .cpp, where the private class is complete; QScopedPointer cannot delete an
    // incomplete type.
    ~HxFieldEffectReplica() override;

    // The process-wide replica, or null.
    static HxFieldEffectReplica *instance();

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
    // The .cpp finds these by signature text, so a changed parameter type must be changed there
    // too.
    void setStatus(HxMediaPlayer::Status status);
    void setDuration(double value);
    void setPosition(double value);
    void play();
    void pause();
    void stop();

protected:
    void initialize() override;

private:
    QScopedPointer<HxFieldEffectReplicaPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxFieldEffectReplica)
};
