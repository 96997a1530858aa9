/*
 * Gathers what the SDK hands to its callbacks and plays a network peer that misbehaves. The event
 * log and the recorder are filled by static callbacks on whatever thread the SDK uses, while a
 * test reads them from its own: the log takes its mutex for every access, the recorder relies on
 * atomics. The server starts its thread in the constructor and joins it in the destructor.
 * install() has to come before the events a test wants to count.
 */
#include "hxplayertestutils.h"

#include "hxtestutils.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

HxEventLog &HxEventLog::instance()
{
    static HxEventLog log;
    return log;
}

void HxEventLog::install()
{
    HX_SetCALLBACK_INFO(&HxEventLog::callback, nullptr);
}

void HxEventLog::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.clear();
}

// A negative code matches every code, so count(p, t, -1) gives all events of type t for p.
// infoType is not compared.
int HxEventLog::count(void *object, int objType, int code) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count_if(m_events.begin(), m_events.end(), [&](const HxPlayerEvent &e) {
        return e.object == object && e.objType == objType && (code < 0 || e.code == code);
    }));
}

std::vector<HxPlayerEvent> HxEventLog::eventsOf(void *object) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<HxPlayerEvent> found;
    for (const HxPlayerEvent &e : m_events)
        if (e.object == object)
            found.push_back(e);
    return found;
}

// install() registers a null user pointer, so the log is found through instance() instead.
int HxEventLog::callback(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *)
{
    HxEventLog &log = instance();
    std::lock_guard<std::mutex> guard(log.m_lock);
    log.m_events.push_back({object, objType, infoType, code});
    return 0;
}

int HxMediaRecorder::video(HX_HANDLE, const char *frame, int width, int height, long long, void *user)
{
    auto *self = static_cast<HxMediaRecorder *>(user);
    // Touch the first and the last byte the frame claims to have, so a
    // short buffer shows under the address sanitizer.
    volatile char first = frame[0];
    // A 4:2:0 picture takes width * height bytes of luma and half as many of chroma: 320x240 gives
    // 115200 bytes, so the last index is 115199.
    volatile char last = frame[width * height * 3 / 2 - 1];
    (void)first;
    (void)last;
    // An expected size of 0 switches that check off. Once badFrame is set, later good frames do
    // not clear it.
    if ((self->expectWidth && width != self->expectWidth)
        || (self->expectHeight && height != self->expectHeight))
        self->badFrame = true;
    self->lastWidth = width;
    self->lastHeight = height;
    ++self->videoFrames;
    return 0;
}

int HxMediaRecorder::audio(HX_HANDLE, const short *pcm, int count, long long, void *user)
{
    auto *self = static_cast<HxMediaRecorder *>(user);
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    int seen = self->peak;
    // A failed exchange reloads seen, so the loop ends once this block's peak is stored or a
    // larger one is there: with 500 here and 300 stored, another thread's 700 makes it stop.
    while (peak > seen && !self->peak.compare_exchange_weak(seen, peak)) { }
    self->lastAudioCount = count;
    self->audioValues += count;
    ++self->audioBlocks;
    return 0;
}

HxBadServer::HxBadServer(Kind kind)
    : m_kind(kind)
{
    m_port = hxtest::freeLoopbackPort();
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 8) != 0) {
        ::close(m_listener);
        // Without a listener no thread is started, and -1 tells the destructor that there is
        // nothing to close.
        m_listener = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

HxBadServer::~HxBadServer()
{
    // The order matters: run() polls the listener until it sees the flag, so the descriptor is
    // closed only after the join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void HxBadServer::run()
{
    std::vector<int> clients;
    std::vector<char> garbage(4096);
    unsigned seed = 12345;
    // Bounded: the server ends with its owner, and at the latest after a
    // minute.
    for (int round = 0; round < 60000 && !m_stop; ++round) {
        // The wait of up to 1 ms paces the loop; 60000 idle rounds make the minute.
        pollfd listener {m_listener, POLLIN, 0};
        if (::poll(&listener, 1, 1) > 0) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                ::fcntl(client, F_SETFL, O_NONBLOCK);
                clients.push_back(client);
                ++m_connections;
            }
        }
        if (m_kind == Garbage) {
            // Client sockets are non-blocking, so a peer that does not read cannot stall the loop,
            // and MSG_NOSIGNAL keeps a closed one from raising SIGPIPE.
            for (int client : clients) {
                for (char &c : garbage) {
                    seed = seed * 1103515245u + 12345u;
                    c = static_cast<char>(seed >> 16);
                }
                (void)::send(client, garbage.data(), garbage.size(), MSG_NOSIGNAL);
            }
        }
    }
    for (int client : clients)
        ::close(client);
}
