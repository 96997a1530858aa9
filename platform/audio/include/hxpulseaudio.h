#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Our stand-in for the audio endpoints of the platform, on the PulseAudio
// client library with a threaded main loop.
//
// - Sources are capture endpoints (mode 1), sinks render endpoints (mode 2).
//   Monitor sources are no microphones and are never listed.
// - An endpoint's id is the PulseAudio name, its friendly name the
//   description; its state is "active" unless its active port is known to be
//   unplugged. Endpoints that vanished while this process watched stay
//   readable by id as "notpresent".
// - One connection per process, made on first use; without a sound server
//   every call fails at once (no autospawn) and lists are empty.
// - Watcher signals are emitted on the PulseAudio thread: connect with an
//   automatic or queued connection. They come in the platform's order: a new
//   endpoint is added, then reported "active"; one that goes is reported
//   "notpresent" first, then removed.
namespace HxPulse {

enum Mode { OtherMode = 0, CaptureMode = 1, RenderMode = 2 };
enum DeviceState { Active = 1, Disabled = 2, NotPresent = 4, Unplugged = 8 };

struct Endpoint
{
    QString id;
    QString name;
    int mode = OtherMode;
    int state = 0;
    int rate = 0;
    int channels = 0;
    int bits = 16; // the server's own sample format for the endpoint
    int type = 0;
};

struct SampleFormat
{
    int rate = 0;
    int channels = 0;
    int bits = 0;
    int type = 0; // 0 integer PCM, 1 IEEE float
};

QString stateName(int state);

// True once connected to a sound server (connects on the first call).
bool isConnected();
QList<Endpoint> endpoints(int mode);
bool endpointById(const QString &id, Endpoint *out);
Endpoint defaultEndpoint(int mode);

// Both listings and both defaults at once, as the server holds them when it
// answers one request (endpoints() asks the server for a whole listing
// each time). A default is empty where the server names none or names no
// endpoint of its direction.
struct Devices
{
    QList<Endpoint> capture;
    QList<Endpoint> render;
    Endpoint defaultCapture;
    Endpoint defaultRender;
};
bool allEndpoints(Devices *devices);

// The shared mix format of an endpoint: the sample format the server runs
// it at.
SampleFormat mixFormat(const Endpoint &endpoint);

// The one rule that stands for "the shared-mode engine accepts this format
// exactly": the endpoint's own rate, 1 to max(2, its channel count) channels,
// and one of the sample formats the server itself carries (unsigned 8,
// signed 16, 24 and 32 bit integer, 32-bit float).
bool isFormatSupported(const Endpoint &endpoint, const SampleFormat &format);

// Mute of an endpoint: 1 muted, 0 not, -1 unknown (no server, no endpoint).
int muteState(int mode, const QString &id);
bool setMute(int mode, const QString &id, bool mute);

class Watcher : public QObject
{
    Q_OBJECT
public:
    explicit Watcher(QObject *parent = nullptr);
    ~Watcher() override;
    bool isRegistered() const { return m_registered; }

Q_SIGNALS:
    void deviceAdded(const QString &id);
    void deviceRemoved(const QString &id);
    void deviceStateChanged(const QString &id, int state);
    void defaultDeviceChanged(const QString &id, int mode);

private:
    bool m_registered = false;
};

// An auto-reset event that the PulseAudio thread sets and a waiting thread
// takes.
class Event
{
public:
    Event();
    ~Event();
    void set();
    void reset();
    // True when the event was set within timeoutMs; takes it.
    bool wait(int timeoutMs);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A record stream on one source. The PulseAudio thread calls the wake
// function when data arrives or the stream fails, which must only queue the
// work; reading happens on the caller's thread.
//
// With a reader the PulseAudio thread drains each block itself as it
// arrives, handing it to the reader (data null for a hole of size bytes):
// the block is released to the server in the same pass, and the caller never
// takes the main loop's lock per block. The reader runs with that lock held
// and must only copy. The server may send a fragment in many blocks; the
// wake then comes once most of a fragment has been read, not per block.
class RecordStream
{
public:
    using Reader = std::function<void(const void *data, size_t size)>;

    RecordStream();
    ~RecordStream();
    bool open(const QString &sourceId, const SampleFormat &format, std::function<void()> wake,
              Reader reader = Reader());
    void close();
    // Without the main loop's lock: safe to ask from any thread, per fragment.
    bool isFailed() const;
    // Bytes ready to be read, 0 when none, -1 when the stream failed.
    qint64 nextPacketSize();
    // The next fragment; data is null for a hole (silence) of size bytes.
    bool peek(const void **data, size_t *size);
    bool drop();
    // Appends everything ready, holes as the given silence byte, under one
    // lock; the byte count, or -1 when the stream failed.
    qint64 take(QByteArray *buffer, char silence);
    bool setVolume(double volume);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace HxPulse
