#pragma once

#include "hxlivestream.h"

class HxPullStreamPrivate;

// Plays a live RTMP stream: its sound on the output device `deviceName`
// (empty: the default device) at `volume`, its pictures on the video surface.
// `downFlow` is the bytes per second received.
//
// It owns one media SDK live player, set up and torn down on the global
// thread pool. While active it keeps the player alive: a set-up that fails
// is tried again every 5 s; a stream that breaks is rebuilt at once, and if
// it breaks again before any data came, after a growing pause (1, 2, 4, then
// every 5 s), so a server that takes the connection and drops it at once is
// not hammered.
class MIVONLIVE_EXPORT HxPullStream : public HxLiveStream
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(int downFlow READ downFlow WRITE setDownFlow NOTIFY downFlowChanged)

public:
    explicit HxPullStream(QObject *parent = nullptr);
    ~HxPullStream() override;

    QString deviceName() const;
    void setDeviceName(const QString &name);

    int downFlow() const;
    void setDownFlow(int downFlow);

    bool event(QEvent *event) override;

Q_SIGNALS:
    void deviceNameChanged();
    void downFlowChanged(int value);

protected:
    void retryPullStream();

    bool _q_start() override;
    void _q_stop() override;
    void mediaEvent(int code) override;
    void mediaEvent(int kind, int value) override;
    void onVolumeChanged() override;

private:
    Q_DECLARE_PRIVATE(HxPullStream)
    Q_DISABLE_COPY(HxPullStream)
};
