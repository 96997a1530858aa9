#pragma once

#include <hxmediaplayer.h>

#include <QRemoteObjectReplica>
#include <QString>
#include <QUrl>

class HxVideoPlayerReplicaPrivate;

// The video file played into the lesson, as the ready and live-core processes
// see it; `memoryName` is the frame block the live core reports.
class HxVideoPlayerReplica : public QRemoteObjectReplica
{
    Q_OBJECT
    Q_CLASSINFO("RemoteObject Type", "HxVideoPlayer")
    Q_CLASSINFO("RemoteObject Signature", "43cf59d00bc62751de55535a4103832a5bca9728")
    Q_PROPERTY(HxMediaPlayer::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(QString memoryName READ memoryName WRITE setMemoryName NOTIFY memoryNameChanged)

public:
    // Binds the replica to `node` under `name`; an empty name is the type name.
    explicit HxVideoPlayerReplica(QRemoteObjectNode *node, const QString &name = QString());
    ~HxVideoPlayerReplica() override;

    // The process-wide replica, or null.
    static HxVideoPlayerReplica *instance();

    HxMediaPlayer::Status status() const;
    QUrl source() const;
    double volume() const;
    double duration() const;
    double position() const;
    QString memoryName() const;

    void setSource(const QUrl &source);
    void setVolume(double volume);
    void setMemoryName(const QString &memoryName);

Q_SIGNALS:
    void statusChanged(HxMediaPlayer::Status status);
    void sourceChanged(QUrl url);
    void volumeChanged(double volume);
    void durationChanged(double value);
    void positionChanged(double value);
    void memoryNameChanged(QString name);
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void seekRequested(double pos);

public Q_SLOTS:
    void setStatus(HxMediaPlayer::Status status);
    void setDuration(double value);
    void setPosition(double value);
    void play();
    void pause();
    void stop();
    void seek(double pos);

protected:
    void initialize() override;

private:
    QScopedPointer<HxVideoPlayerReplicaPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxVideoPlayerReplica)
};
