#pragma once

#include <QObject>

#include <memory>

class HxTestBrokerPrivate;

// The real MQTT broker (mosquitto) on two loopback listeners of its own:
// one that lets anyone in and one that wants a user name and password.
//
// Ports and folder are fixed when the object is made, so clients can be set
// up before the broker runs and find it again on the same ports after
// kill() and restart(). Each instance has its own ports and folder, so tests
// may run in parallel.
class HxTestBroker : public QObject
{
    Q_OBJECT

public:
    explicit HxTestBroker(QObject *parent = nullptr);
    ~HxTestBroker() override;

    // For the password listener; takes effect at the next start().
    void addUser(const QString &name, const QString &password);
    // Lines added to the broker's configuration, before the listeners
    // (e.g. "max_inflight_messages 1", "message_size_limit 1024").
    void setExtraConfig(const QString &lines);

    // Starts mosquitto and waits until both listeners accept connections.
    bool start(int timeoutMs = 10000);
    // SIGTERM: the broker says goodbye to its clients and ends.
    bool stop(int timeoutMs = 5000);
    // SIGKILL: as if the broker crashed; clients only notice the dropped sockets.
    void kill();
    // Stops it if it runs and starts it again on the same ports.
    bool restart(int timeoutMs = 10000);
    bool isRunning() const;

    QString host() const;
    quint16 anonymousPort() const;
    quint16 passwordPort() const;
    QString directory() const;
    // The broker's log of all its runs so far, for failure messages.
    QString log() const;
    QString errorString() const;

private:
    const std::unique_ptr<HxTestBrokerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxTestBroker)
};
