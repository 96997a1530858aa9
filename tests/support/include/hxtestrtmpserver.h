#pragma once

#include <QObject>

#include <memory>

class HxTestRtmpServerPrivate;

// A real RTMP server (nginx with its RTMP module) on a loopback port of its
// own, with one live application "live": anyone on 127.0.0.1 may publish,
// anyone may play, and new players start at a key frame.
//
// Port, folder, configuration, pid and log files belong to this instance, so
// tests may run in parallel; kill() and restart() keep the port.
class HxTestRtmpServer : public QObject
{
    Q_OBJECT

public:
    explicit HxTestRtmpServer(QObject *parent = nullptr);
    ~HxTestRtmpServer() override;

    // Lines added inside `application live { }` (e.g. "drop_idle_publisher 2s;"),
    // for the next start().
    void setExtraApplicationConfig(const QString &lines);

    // Starts nginx in the foreground and waits until the port accepts.
    bool start(int timeoutMs = 10000);
    // SIGTERM: nginx's fast shutdown, publishers and players are cut off.
    bool stop(int timeoutMs = 5000);
    // SIGKILL: as if the server crashed.
    void kill();
    bool restart(int timeoutMs = 10000);
    bool isRunning() const;

    quint16 port() const;
    // rtmp://127.0.0.1:<port>/live/<streamName>
    QString rtmpUrl(const QString &streamName) const;
    QString directory() const;
    // nginx's error log (info level: connects, publishes, plays) of all runs
    // so far, plus what it printed on its own output.
    QString errorLog() const;
    QString errorString() const;

private:
    const std::unique_ptr<HxTestRtmpServerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxTestRtmpServer)
};
