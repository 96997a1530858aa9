/*
 * Keeps one PulseAudio connection for the process and serves endpoint listings, mute control,
 * change signals and recording through it. Callers on other threads take the main loop's lock,
 * start an asynchronous request and sleep until its callback signals the loop. After the first
 * connection, server events start lookups whose answers update the tables of present and gone
 * endpoints, and watchers are told of the differences. Record streams share the same context and
 * loop, so their callbacks run on the PulseAudio thread with that lock held. Blocking calls
 * therefore belong on other threads, after ensure() has made the loop.
 */
#include "hxpulseaudio.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QWaitCondition>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcPulse, "Hx.PulseAudio")

namespace HxPulse {

namespace {

// PulseAudio may hand over null for a missing name or description; that becomes a null QString,
// for which isEmpty() holds.
QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Callers pass the active port of one direction and null for the other. An endpoint without ports
// yields -1 here, and a port whose availability is unknown is not "no" either, so both count as
// Active; only a definite "no" gives Unplugged.
int portState(const pa_sink_port_info *sinkPort, const pa_source_port_info *sourcePort)
{
    const int available = sinkPort ? sinkPort->available : sourcePort ? sourcePort->available : -1;
    return available == PA_PORT_AVAILABLE_NO ? Unplugged : Active;
}

Endpoint fromSink(const pa_sink_info *info)
{
    return {text(info->name),
            text(info->description),
            RenderMode,
            portState(info->active_port, nullptr),
            int(info->sample_spec.rate),
            int(info->sample_spec.channels)};
}

Endpoint fromSource(const pa_source_info *info)
{
    return {text(info->name),
            text(info->description),
            CaptureMode,
            portState(nullptr, info->active_port),
            int(info->sample_spec.rate),
            int(info->sample_spec.channels)};
}

// A monitor source carries the index of the sink it listens to, while a real capture source has
// PA_INVALID_INDEX there. Each path that builds capture endpoints filters with this, so monitors
// get into neither the tables nor the listings.
bool isMonitor(const pa_source_info *info)
{
    return info->monitor_of_sink != PA_INVALID_INDEX;
}

// The process's one connection. Everything below runs either with the main
// loop's lock held or on the main loop's own thread, which holds that lock
// while it dispatches; the watcher list has a lock of its own because
// watchers come and go on other threads.
class Connection
{
public:
    // Makes the object only; the connection itself waits for ensure(), so loop() and context() are
    // null until that has run.
    static Connection &instance()
    {
        static Connection connection;
        return connection;
    }

    bool ensure();
    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }
    // The context pointer is tested first because it is null until ensure() has run. The state can
    // fall back from ready when the server goes away, so code that has taken the lock asks again
    // before it starts a request.
    bool isReady() const { return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY; }

    // Runs one operation to its end with the lock held; false without a server.
    template<typename Start> bool run(Start start);

    void addWatcher(Watcher *watcher)
    {
        std::lock_guard<std::mutex> lock(m_watchersMutex);
        m_watchers.push_back(watcher);
    }
    // Waits for a running notify() to finish, since both take the same mutex. Once this returns,
    // no further signal is emitted through the watcher.
    void removeWatcher(Watcher *watcher)
    {
        std::lock_guard<std::mutex> lock(m_watchersMutex);
        m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), watcher), m_watchers.end());
    }
    // The mutex stays held while the signals go out, so a watcher can't be removed halfway through
    // its pair of signals. A slot connected directly must not create or destroy a Watcher: it
    // would wait for a mutex its own thread already holds.
    template<typename Emitter> void notify(Emitter signalOne)
    {
        std::lock_guard<std::mutex> lock(m_watchersMutex);
        for (Watcher *watcher : m_watchers)
            signalOne(watcher);
    }

    // What the subscription knows of an endpoint, present or gone.
    bool knownEndpoint(const QString &id, Endpoint *out) const
    {
        // Present endpoints are searched before the gone ones, so an id that vanished and came
        // back under another index is answered with its live state.
        for (const QHash<uint32_t, Endpoint> *known : {&m_sources, &m_sinks}) {
            for (const Endpoint &endpoint : *known) {
                if (endpoint.id == id) {
                    *out = endpoint;
                    return true;
                }
            }
        }
        return goneEndpoint(id, out);
    }

    // Called with the lock held: waits until every event heard so far has
    // been looked up, so that the known endpoints are what the server held
    // when it answered the last request.
    void settle()
    {
        // A lost connection answers none of them (its state change wakes
        // this wait).
        while (m_pendingLookups > 0 && isReady())
            pa_threaded_mainloop_wait(m_loop);
    }

    // The known endpoints of one direction in the server's order.
    QList<Endpoint> knownEndpoints(int mode) const
    {
        // Any mode but RenderMode selects the sources, so callers pass one of the two real
        // directions.
        const QHash<uint32_t, Endpoint> &known = mode == RenderMode ? m_sinks : m_sources;
        // A QHash has no stable order, so the indexes are sorted: endpoints stored as 7, 2 and 5
        // are listed as 2, 5, 7, the same way on each call.
        QList<uint32_t> indexes = known.keys();
        std::sort(indexes.begin(), indexes.end());
        QList<Endpoint> list;
        list.reserve(indexes.size());
        for (uint32_t index : indexes)
            list.append(known.value(index));
        return list;
    }

    // Counterpart of the increments in onEvent(). It runs after the answer has been stored, so a
    // thread in settle() that wakes to a count of zero finds the tables already updated.
    void lookupDone()
    {
        --m_pendingLookups;
        pa_threaded_mainloop_signal(m_loop, 0);
    }

    // Leaves out untouched when the id is unknown. A hit carries the endpoint's last known data
    // with its state set to NotPresent.
    bool goneEndpoint(const QString &id, Endpoint *out) const
    {
        const auto it = m_gone.find(id);
        if (it == m_gone.end())
            return false;
        *out = it.value();
        return true;
    }

private:
    Connection() = default;
    ~Connection()
    {
        // Only the thread is stopped: objects that outlive this one at exit
        // may still hold streams of the context.
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop);
    }

    void fillKnown();
    void onEvent(pa_subscription_event_type_t type, uint32_t index);
    void onEndpoint(QHash<uint32_t, Endpoint> &known, uint32_t index, const Endpoint &endpoint);
    void onServer(const pa_server_info *info);

    // Wakes whoever waits on the loop, both for the connection to come up in ensure() and for an
    // answer in run() or settle(). Without it, a server that goes away would leave them asleep,
    // since no answer callback would come to signal them.
    static void onContextState(pa_context *, void *self)
    {
        pa_threaded_mainloop_signal(static_cast<Connection *>(self)->m_loop, 0);
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    // Set by the first ensure() whatever its outcome: one attempt per process, with no later
    // reconnect.
    bool m_tried = false;
    // Both tables are keyed by the server's index, because events name an endpoint by index alone.
    QHash<uint32_t, Endpoint> m_sinks;
    QHash<uint32_t, Endpoint> m_sources;
    // Keyed by name, since the index means nothing once the endpoint is gone. Entries leave when
    // an endpoint of the same name is added again.
    QHash<QString, Endpoint> m_gone;
    // The last default names heard, kept so that onServer() can tell a change of default from
    // other server events. Queries for the default ask the server instead.
    QString m_defaultSink;
    QString m_defaultSource;
    // Lookups that events started and whose answers are still to come.
    int m_pendingLookups = 0;
    std::mutex m_watchersMutex;
    std::vector<Watcher *> m_watchers;
};

// Start gets the ready context and returns the operation, or null if the request could not be
// made. True means only that an operation was started and has ended; whether the server granted it
// must come from the callback's data. Because this returns after the operation has ended, callers
// can hand callbacks pointers to their own stack variables.
template<typename Start> bool Connection::run(Start start)
{
    if (!ensure())
        return false;
    pa_threaded_mainloop_lock(m_loop);
    // Asked again under the lock, since the connection may have dropped after ensure() looked.
    pa_operation *operation = isReady() ? start(m_context) : nullptr;
    if (operation) {
        // The wait gives up the lock while it sleeps, which lets the PulseAudio thread dispatch
        // the answer. Signals on this loop are shared by all waiters, so a wake-up may belong to
        // another request and the state has to be checked each time.
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(m_loop);
    return operation != nullptr;
}

bool Connection::ensure()
{
    // Callers that arrive during the first attempt block here until it has finished, tables
    // included, so none of them sees a connection that is ready but not yet filled.
    static std::mutex once;
    std::lock_guard<std::mutex> guard(once);
    if (m_tried)
        return isReady();
    m_tried = true;
    m_loop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "MivonAudio");
    // Installed before connecting, so that no state change is missed by the wait below.
    pa_context_set_state_callback(m_context, &Connection::onContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(lcPulse) << "no sound server:" << pa_strerror(pa_context_errno(m_context));
        return false;
    }
    // The thread is running from here on, so the context may only be touched with the lock.
    // PA_CONTEXT_IS_GOOD turns false for a failed or terminated context, which ends the loop when
    // no server answers.
    pa_threaded_mainloop_lock(m_loop);
    pa_context_state_t state;
    while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_wait(m_loop);
    if (state == PA_CONTEXT_READY)
        fillKnown();
    else
        qCWarning(lcPulse) << "no sound server:" << pa_strerror(pa_context_errno(m_context));
    pa_threaded_mainloop_unlock(m_loop);
    return state == PA_CONTEXT_READY;
}

// Called with the lock held, once connected: what is there now, the defaults,
// and from then on every change.
void Connection::fillKnown()
{
    // run() can't be used here: it calls ensure(), whose mutex this thread already holds. A null
    // operation is passed over, leaving that part of the tables empty.
    auto wait = [this](pa_operation *operation) {
        while (operation && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        if (operation)
            pa_operation_unref(operation);
    };
    // The callback comes once per sink with eol 0, then a last time with eol set and no info. It
    // signals each time, but the waiter goes on only when it has the lock back, after the
    // PulseAudio thread has finished dispatching.
    wait(pa_context_get_sink_info_list(
        m_context,
        [](pa_context *, const pa_sink_info *info, int eol, void *self) {
            auto *c = static_cast<Connection *>(self);
            if (!eol && info)
                c->m_sinks.insert(info->index, fromSink(info));
            pa_threaded_mainloop_signal(c->m_loop, 0);
        },
        this));
    wait(pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int eol, void *self) {
            auto *c = static_cast<Connection *>(self);
            if (!eol && info && !isMonitor(info))
                c->m_sources.insert(info->index, fromSource(info));
            pa_threaded_mainloop_signal(c->m_loop, 0);
        },
        this));
    wait(pa_context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *info, void *self) {
            auto *c = static_cast<Connection *>(self);
            c->m_defaultSink = text(info ? info->default_sink_name : nullptr);
            c->m_defaultSource = text(info ? info->default_source_name : nullptr);
            pa_threaded_mainloop_signal(c->m_loop, 0);
        },
        this));
    // Set after the first fill, so endpoints that were there from the start are entered without
    // signals to watchers.
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self) {
            static_cast<Connection *>(self)->onEvent(type, index);
        },
        this);
    pa_operation *operation
        = pa_context_subscribe(m_context,
                               pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                                      | PA_SUBSCRIPTION_MASK_SERVER),
                               nullptr, nullptr);
    if (operation)
        pa_operation_unref(operation);
}

// Runs on the PulseAudio thread, so it must not wait for answers. An event carries only what kind
// of object changed and its index; the details are asked for here and handled in a later callback,
// with m_pendingLookups counting the answers still out.
void Connection::onEvent(pa_subscription_event_type_t type, uint32_t index)
{
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        pa_operation *operation = pa_context_get_server_info(
            m_context,
            [](pa_context *, const pa_server_info *info, void *self) {
                auto *c = static_cast<Connection *>(self);
                c->onServer(info);
                c->lookupDone();
            },
            this);
        if (operation) {
            // Counting after the request is early enough: the answer is dispatched on this same
            // thread, so it can't arrive before this function returns. A request that could not be
            // made is not counted, or settle() would wait for an answer that never comes.
            ++m_pendingLookups;
            pa_operation_unref(operation);
        }
        return;
    }
    if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE)
        return;
    QHash<uint32_t, Endpoint> &known = facility == PA_SUBSCRIPTION_EVENT_SINK ? m_sinks : m_sources;
    // A removed endpoint can't be looked up any more, so the stored copy supplies its id and last
    // details.
    if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        // Monitor sources were not entered into the table, so their removal ends here without a
        // signal.
        if (!known.contains(index))
            return;
        Endpoint endpoint = known.take(index);
        endpoint.state = NotPresent;
        // Stored before the watchers hear of it, so that a slot asking for the id finds the
        // endpoint as NotPresent.
        m_gone.insert(endpoint.id, endpoint);
        notify([&](Watcher *w) {
            Q_EMIT w->deviceStateChanged(endpoint.id, NotPresent);
            Q_EMIT w->deviceRemoved(endpoint.id);
        });
        return;
    }
    struct Lookup
    {
        Connection *connection;
        uint32_t index;
    };
    // Owned by the callback, which deletes it on the closing call. The callback must be a plain
    // function without captures, so the connection and the index travel in this object.
    auto *lookup = new Lookup {this, index};
    pa_operation *operation = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        operation = pa_context_get_sink_info_by_index(
            m_context, index,
            [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                auto *l = static_cast<Lookup *>(data);
                // eol is positive at the end of the list and negative on an error, such as an
                // endpoint that vanished before the lookup. Both are the last call, so both
                // release the count and the lookup, and on an error the table stays as it was.
                if (eol) {
                    l->connection->lookupDone();
                    delete l;
                    return;
                }
                if (info)
                    l->connection->onEndpoint(l->connection->m_sinks, l->index, fromSink(info));
            },
            lookup);
    } else {
        operation = pa_context_get_source_info_by_index(
            m_context, index,
            [](pa_context *, const pa_source_info *info, int eol, void *data) {
                auto *l = static_cast<Lookup *>(data);
                if (eol) {
                    l->connection->lookupDone();
                    delete l;
                    return;
                }
                // New monitors raise source events too; they are dropped here, and their lookup is
                // still counted down by the closing call.
                if (info && !isMonitor(info))
                    l->connection->onEndpoint(l->connection->m_sources, l->index, fromSource(info));
            },
            lookup);
    }
    if (operation) {
        ++m_pendingLookups;
        pa_operation_unref(operation);
    } else {
        // Without an operation no callback will run, so the lookup is freed here.
        delete lookup;
    }
}

// Whether an endpoint is new is decided by the table, not by the kind of event. If a "new" and a
// "change" event follow each other closely, the first answer adds the endpoint and the second only
// refreshes it, so watchers hear of one addition.
void Connection::onEndpoint(QHash<uint32_t, Endpoint> &known, uint32_t index, const Endpoint &endpoint)
{
    const auto it = known.find(index);
    if (it == known.end()) {
        known.insert(index, endpoint);
        // The name is present again, so the NotPresent copy goes before the watchers are told.
        m_gone.remove(endpoint.id);
        notify([&](Watcher *w) {
            Q_EMIT w->deviceAdded(endpoint.id);
            Q_EMIT w->deviceStateChanged(endpoint.id, endpoint.state);
        });
        return;
    }
    // Compared before the entry is overwritten. A port that is unplugged takes the state from 1 to
    // 8 and is reported; a new description or sample rate is stored without a signal.
    const bool stateChanged = it->state != endpoint.state;
    *it = endpoint;
    if (stateChanged)
        notify([&](Watcher *w) { Q_EMIT w->deviceStateChanged(endpoint.id, endpoint.state); });
}

// Server events come for other changes too, so each name is compared with the last one heard and
// only a real difference is reported. A server without a default gives an empty id. The new name
// is stored before the signal goes out.
void Connection::onServer(const pa_server_info *info)
{
    if (!info)
        return;
    const QString sink = text(info->default_sink_name);
    const QString source = text(info->default_source_name);
    if (source != m_defaultSource) {
        m_defaultSource = source;
        notify([&](Watcher *w) { Q_EMIT w->defaultDeviceChanged(source, CaptureMode); });
    }
    if (sink != m_defaultSink) {
        m_defaultSink = sink;
        notify([&](Watcher *w) { Q_EMIT w->defaultDeviceChanged(sink, RenderMode); });
    }
}

// Filled by the two callbacks below on the PulseAudio thread while the caller waits. It lives on
// the caller's stack, which holds because run() returns only after the operation has ended. The
// loop pointer is there so that the callback can wake the caller.
struct Listing
{
    pa_threaded_mainloop *loop;
    QList<Endpoint> endpoints;
};

void onSinkListed(pa_context *, const pa_sink_info *info, int eol, void *data)
{
    auto *listing = static_cast<Listing *>(data);
    if (!eol && info)
        listing->endpoints.append(fromSink(info));
    pa_threaded_mainloop_signal(listing->loop, 0);
}

void onSourceListed(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *listing = static_cast<Listing *>(data);
    if (!eol && info && !isMonitor(info))
        listing->endpoints.append(fromSource(info));
    pa_threaded_mainloop_signal(listing->loop, 0);
}

struct MuteQuery
{
    pa_threaded_mainloop *loop;
    // Stays -1 when no endpoint answers to the name or the request could not be made.
    int mute = -1;
};

} // namespace

QString stateName(int state)
{
    switch (state) {
    case Active:
        return QStringLiteral("active");
    case Disabled:
        return QStringLiteral("disabled");
    case NotPresent:
        return QStringLiteral("notpresent");
    case Unplugged:
        return QStringLiteral("unplugged");
    // Takes a single flag, not a combination: 3 (Active with Disabled) ends up here, as does the 0
    // of an Endpoint that was not filled in.
    default:
        return QStringLiteral("unknown");
    }
}

bool isConnected()
{
    return Connection::instance().ensure();
}

QList<Endpoint> endpoints(int mode)
{
    Connection &c = Connection::instance();
    if (mode != CaptureMode && mode != RenderMode)
        return {};
    // Without a server the loop may be null; run() then starts nothing, so no callback gets to use
    // it and the list stays empty.
    Listing listing {c.ensure() ? c.loop() : nullptr, {}};
    c.run([&](pa_context *context) {
        return mode == RenderMode ? pa_context_get_sink_info_list(context, &onSinkListed, &listing)
                                  : pa_context_get_source_info_list(context, &onSourceListed, &listing);
    });
    return listing.endpoints;
}

// Goes from cheap to dear: the tables first, gone endpoints included, then a request for a source
// of that name, then one for a sink. out is written only when true is returned.
bool endpointById(const QString &id, Endpoint *out)
{
    Connection &c = Connection::instance();
    if (id.isEmpty() || !c.ensure())
        return false;
    // The subscription keeps every endpoint current, so most lookups need no
    // round trip to the server.
    pa_threaded_mainloop_lock(c.loop());
    const bool known = c.knownEndpoint(id, out);
    pa_threaded_mainloop_unlock(c.loop());
    if (known)
        return true;
    const QByteArray name = id.toUtf8();
    Listing listing {c.loop(), {}};
    c.run([&](pa_context *context) {
        return pa_context_get_source_info_by_name(context, name.constData(), &onSourceListed, &listing);
    });
    // A monitor source is filtered out by onSourceListed(), so its name leaves the list empty and
    // goes on to the sink lookup.
    if (listing.endpoints.isEmpty()) {
        c.run([&](pa_context *context) {
            return pa_context_get_sink_info_by_name(context, name.constData(), &onSinkListed, &listing);
        });
    }
    if (!listing.endpoints.isEmpty()) {
        *out = listing.endpoints.first();
        return true;
    }
    // The endpoint may have vanished while the requests above were under way; its removal has then
    // moved it to the gone ones since the first look.
    pa_threaded_mainloop_lock(c.loop());
    const bool gone = c.goneEndpoint(id, out);
    pa_threaded_mainloop_unlock(c.loop());
    return gone;
}

// Takes two steps: the server's current default name, then the endpoint of that name. Any mode but
// CaptureMode is treated as render. An empty name fails in endpointById(), so no server and no
// default both give an empty Endpoint.
Endpoint defaultEndpoint(int mode)
{
    Connection &c = Connection::instance();
    struct Query
    {
        pa_threaded_mainloop *loop;
        QString sink, source;
    } query {c.ensure() ? c.loop() : nullptr, {}, {}};
    c.run([&](pa_context *context) {
        return pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *info, void *data) {
                auto *q = static_cast<Query *>(data);
                if (info) {
                    q->sink = text(info->default_sink_name);
                    q->source = text(info->default_source_name);
                }
                pa_threaded_mainloop_signal(q->loop, 0);
            },
            &query);
    });
    Endpoint endpoint;
    const QString id = mode == CaptureMode ? query.source : query.sink;
    // The mode check keeps a name that resolves to the other direction from being returned. A
    // default source that is a monitor resolves to no capture endpoint, so the result is empty.
    if (!endpointById(id, &endpoint) || endpoint.mode != (mode == CaptureMode ? CaptureMode : RenderMode))
        return {};
    return endpoint;
}

bool allEndpoints(Devices *devices)
{
    Connection &c = Connection::instance();
    *devices = Devices();
    if (!c.ensure())
        return false;
    // The subscription keeps the endpoints current; one request (the
    // defaults, which are wanted fresh anyway) orders this call after every
    // change the server made before it, and the lookups of those changes are
    // awaited. The listings themselves cost the server a round trip each
    // and much of its time.
    struct Query
    {
        pa_threaded_mainloop *loop;
        QString defaultSink, defaultSource;
        // Tells a real answer from an operation that ended without one, for instance because the
        // connection was lost. The names alone can't, since a server without defaults leaves them
        // empty too.
        bool answered = false;
    } query {c.loop(), {}, {}};
    pa_threaded_mainloop_lock(c.loop());
    // Written out instead of using run(), because the lock has to stay with this call from the
    // answer through settle() to the copying of both tables. run() would release it in between.
    pa_operation *operation = c.isReady() ? pa_context_get_server_info(
                                  c.context(),
                                  [](pa_context *, const pa_server_info *info, void *data) {
                                      auto *q = static_cast<Query *>(data);
                                      if (info) {
                                          q->defaultSink = text(info->default_sink_name);
                                          q->defaultSource = text(info->default_source_name);
                                          q->answered = true;
                                      }
                                      pa_threaded_mainloop_signal(q->loop, 0);
                                  },
                                  &query)
                                          : nullptr;
    if (operation) {
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(c.loop());
        pa_operation_unref(operation);
    }
    if (!query.answered) {
        pa_threaded_mainloop_unlock(c.loop());
        return false;
    }
    // Events sent before the answer have been dispatched by now, but their lookups may still be
    // out.
    c.settle();
    devices->capture = c.knownEndpoints(CaptureMode);
    devices->render = c.knownEndpoints(RenderMode);
    pa_threaded_mainloop_unlock(c.loop());
    // As defaultEndpoint(): the listed endpoint when there is one, else what
    // a lookup by name knows of it (gone ones included).
    auto pick = [](const QString &id, const QList<Endpoint> &listed, int mode) {
        Endpoint endpoint;
        if (id.isEmpty())
            return endpoint;
        for (const Endpoint &candidate : listed) {
            if (candidate.id == id)
                return candidate;
        }
        if (!endpointById(id, &endpoint) || endpoint.mode != mode)
            return Endpoint();
        return endpoint;
    };
    devices->defaultCapture = pick(query.defaultSource, devices->capture, CaptureMode);
    devices->defaultRender = pick(query.defaultSink, devices->render, RenderMode);
    return true;
}

SampleFormat mixFormat(const Endpoint &endpoint)
{
    return {endpoint.rate, endpoint.channels, endpoint.bits, endpoint.type};
}

bool isFormatSupported(const Endpoint &endpoint, const SampleFormat &format)
{
    // The floor of two channels lets a mono endpoint take stereo: with 1 channel at 44100 Hz, 1 or
    // 2 channels at 44100 pass and 3 don't. An endpoint with 6 channels takes 1 to 6. Any other
    // rate is refused, even if the server could resample it.
    if (format.rate != endpoint.rate || format.channels < 1 || format.channels > qMax(2, endpoint.channels))
        return false;
    if (format.type == 1)
        return format.bits == 32;
    return format.type == 0
        && (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
}

int muteState(int mode, const QString &id)
{
    Connection &c = Connection::instance();
    if (!c.ensure())
        return -1;
    const QByteArray name = id.toUtf8();
    MuteQuery query {c.loop()};
    // Any mode but RenderMode asks for a source. The request goes to the server each time, since
    // the endpoint tables hold no mute state.
    c.run([&](pa_context *context) {
        if (mode == RenderMode) {
            return pa_context_get_sink_info_by_name(
                context, name.constData(),
                [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                    auto *q = static_cast<MuteQuery *>(data);
                    if (!eol && info)
                        q->mute = info->mute ? 1 : 0;
                    pa_threaded_mainloop_signal(q->loop, 0);
                },
                &query);
        }
        return pa_context_get_source_info_by_name(
            context, name.constData(),
            [](pa_context *, const pa_source_info *info, int eol, void *data) {
                auto *q = static_cast<MuteQuery *>(data);
                if (!eol && info)
                    q->mute = info->mute ? 1 : 0;
                pa_threaded_mainloop_signal(q->loop, 0);
            },
            &query);
    });
    return query.mute;
}

// True only when the server confirmed the change. success starts at 0, so a request that was not
// started or got no answer reads as a failure.
bool setMute(int mode, const QString &id, bool mute)
{
    Connection &c = Connection::instance();
    if (!c.ensure())
        return false;
    const QByteArray name = id.toUtf8();
    struct Result
    {
        pa_threaded_mainloop *loop;
        int success = 0;
    } result {c.loop()};
    auto done = [](pa_context *, int success, void *data) {
        auto *r = static_cast<Result *>(data);
        r->success = success;
        pa_threaded_mainloop_signal(r->loop, 0);
    };
    c.run([&](pa_context *context) {
        return mode == RenderMode
            ? pa_context_set_sink_mute_by_name(context, name.constData(), mute, done, &result)
            : pa_context_set_source_mute_by_name(context, name.constData(), mute, done, &result);
    });
    return result.success != 0;
}

Watcher::Watcher(QObject *parent)
    : QObject(parent)
{
    // Connects if nobody has yet, and remembers whether that worked. The watcher is listed either
    // way, and the flag is not updated if the connection is lost later.
    m_registered = Connection::instance().ensure();
    Connection::instance().addWatcher(this);
}

// Has to come first in destruction: it waits out a notify() in progress, so the PulseAudio thread
// doesn't emit on an object that is being taken down.
Watcher::~Watcher()
{
    Connection::instance().removeWatcher(this);
}

struct Event::Private
{
    QMutex mutex;
    QWaitCondition condition;
    bool set = false;
};

Event::Event()
    : d(new Private)
{
}

Event::~Event() = default;

// The flag outlasts the call, so an event set while nobody waits is taken by the next wait().
// Setting it twice before a wait still counts once.
void Event::set()
{
    QMutexLocker lock(&d->mutex);
    d->set = true;
    d->condition.wakeAll();
}

void Event::reset()
{
    QMutexLocker lock(&d->mutex);
    d->set = false;
}

bool Event::wait(int timeoutMs)
{
    QMutexLocker lock(&d->mutex);
    if (!d->set)
        d->condition.wait(&d->mutex, QDeadlineTimer(timeoutMs));
    // Read and cleared under the mutex, so one set() satisfies one waiter. With two threads
    // waiting, both wake, the first to get the mutex returns true and the other finds the flag
    // cleared and returns false.
    const bool wasSet = d->set;
    d->set = false;
    return wasSet;
}

// Fragments of 20 ms: 50 level readings a second, and half the wake-ups of
// the platform's 10 ms period.
const int fragmentMs = 20;

// Shared with the stream callbacks, which get a pointer to it and run on the PulseAudio thread
// with the loop's lock held. That lock guards the fields while a stream exists; failed is atomic
// because isFailed() reads it without the lock.
struct RecordStream::Private
{
    pa_stream *stream = nullptr;
    std::function<void()> wake;
    Reader reader;
    // Starts true, so a stream that has not been opened, or not reached the ready state, reports
    // as failed.
    std::atomic<bool> failed {true};
    // Kept for setVolume(), which must send one level per channel.
    int channels = 0;
    size_t wakeBytes = 1; // three quarters of the fragment the server grants
    size_t unwoken = 0; // read since the last wake

    // Empties the stream's queue in one pass. A hole has null data but a size above 0, so it is
    // handed on and dropped like any block; size 0 means nothing is left.
    void drain()
    {
        const void *data = nullptr;
        size_t size = 0;
        while (pa_stream_peek(stream, &data, &size) == 0 && size > 0) {
            reader(data, size);
            unwoken += size;
            pa_stream_drop(stream);
        }
        // Example with wakeBytes 2880: blocks of 1000 bytes bring unwoken to 1000, 2000 and 3000,
        // and the third one wakes the caller. The count then restarts at 0; the surplus 120 bytes
        // are not carried over.
        if (unwoken >= wakeBytes && wake) {
            unwoken = 0;
            wake();
        }
    }

    // The server may grant another fragment size than open() asked for, so the threshold is worked
    // out from the granted one. 3840 bytes give 2880; if no size is known, 1 makes each pass that
    // read data wake the caller.
    void onReady()
    {
        const pa_buffer_attr *attr = pa_stream_get_buffer_attr(stream);
        wakeBytes = attr && attr->fragsize != uint32_t(-1) ? std::max<size_t>(attr->fragsize * 3 / 4, 1) : 1;
        unwoken = 0;
    }
};

RecordStream::RecordStream()
    : d(new Private)
{
}

RecordStream::~RecordStream()
{
    close();
}

namespace {

// Formats without a counterpart give PA_SAMPLE_INVALID, which the validity check in open() then
// refuses.
pa_sample_format_t sampleFormat(const SampleFormat &format)
{
    if (format.type == 1)
        return format.bits == 32 ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_INVALID;
    switch (format.bits) {
    case 8:
        return PA_SAMPLE_U8;
    case 16:
        return PA_SAMPLE_S16LE;
    case 24:
        return PA_SAMPLE_S24LE;
    case 32:
        return PA_SAMPLE_S32LE;
    default:
        return PA_SAMPLE_INVALID;
    }
}

} // namespace

bool RecordStream::open(const QString &sourceId, const SampleFormat &format, std::function<void()> wake,
                        Reader reader)
{
    // Must come before the new reader is stored, since closing an earlier stream clears both
    // reader and wake.
    close();
    d->reader = std::move(reader);
    Connection &c = Connection::instance();
    const pa_sample_spec spec {sampleFormat(format), uint32_t(format.rate), uint8_t(format.channels)};
    if (!c.ensure() || !pa_sample_spec_valid(&spec))
        return false;
    pa_threaded_mainloop_lock(c.loop());
    d->wake = std::move(wake);
    d->channels = format.channels;
    pa_channel_map map;
    // The extending variant also makes a map for channel counts without a standard layout, by
    // filling up with auxiliary channels.
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    d->stream = pa_stream_new(c.context(), "capture", &spec, &map);
    bool ready = false;
    if (d->stream) {
        pa_stream_set_state_callback(
            d->stream,
            [](pa_stream *stream, void *data) {
                auto *p = static_cast<Private *>(data);
                const pa_stream_state_t state = pa_stream_get_state(stream);
                // The threshold is set before failed turns false, and failed is set before the
                // wake, so a caller woken by a failure already sees it in isFailed().
                if (state == PA_STREAM_READY)
                    p->onReady();
                p->failed = state != PA_STREAM_READY;
                if (!PA_STREAM_IS_GOOD(state) && p->wake)
                    p->wake();
                pa_threaded_mainloop_signal(Connection::instance().loop(), 0);
            },
            d.get());
        // With a reader the data is consumed right here, so peek() and take() would find nothing;
        // without one the data stays queued and the wake tells the caller to fetch it.
        pa_stream_set_read_callback(
            d->stream,
            [](pa_stream *, size_t, void *data) {
                auto *p = static_cast<Private *>(data);
                if (p->reader)
                    p->drain();
                else if (p->wake)
                    p->wake();
            },
            d.get());
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        // 20 ms as bytes: at 48000 Hz with two 16-bit channels, 192000 bytes a second give 3840.
        // The value -1 leaves maxlength to the server, and the fields after fragsize matter for
        // playback only.
        attr.fragsize = uint32_t(pa_usec_to_bytes(fragmentMs * 1000, &spec));
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        const QByteArray name = sourceId.toUtf8();
        if (pa_stream_connect_record(d->stream, name.constData(), &attr, PA_STREAM_ADJUST_LATENCY) == 0) {
            pa_stream_state_t state;
            // Sleeps until the state callback signals that the stream is ready or has failed, such
            // as for a source name the server doesn't know.
            while ((state = pa_stream_get_state(d->stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(state))
                pa_threaded_mainloop_wait(c.loop());
            ready = state == PA_STREAM_READY;
        }
    }
    pa_threaded_mainloop_unlock(c.loop());
    // close() takes the lock itself and waits for nothing, so the failed attempt is cleaned up
    // after the unlock. It also clears reader and wake.
    if (!ready)
        close();
    return ready;
}

// May be called repeatedly; without a stream it does nothing. Because it takes the loop's lock, it
// must not be called from the wake or reader function, which run on the PulseAudio thread.
void RecordStream::close()
{
    if (!d->stream)
        return;
    Connection &c = Connection::instance();
    pa_threaded_mainloop_lock(c.loop());
    // Callbacks run with the lock held, so none is in progress now, and after these two lines none
    // will start. Only then can wake and reader be let go, and disconnecting causes no wake for a
    // failure.
    pa_stream_set_state_callback(d->stream, nullptr, nullptr);
    pa_stream_set_read_callback(d->stream, nullptr, nullptr);
    if (pa_stream_get_state(d->stream) == PA_STREAM_READY)
        pa_stream_disconnect(d->stream);
    pa_stream_unref(d->stream);
    d->stream = nullptr;
    d->wake = nullptr;
    d->reader = nullptr;
    d->failed = true;
    pa_threaded_mainloop_unlock(c.loop());
}

bool RecordStream::isFailed() const
{
    return d->failed;
}

qint64 RecordStream::nextPacketSize()
{
    if (!d->stream)
        return -1;
    pa_threaded_mainloop_lock(Connection::instance().loop());
    qint64 size = -1;
    if (pa_stream_get_state(d->stream) == PA_STREAM_READY) {
        // The byte count of what is queued, which may span several fragments; peek() hands out one
        // of them at a time.
        const size_t readable = pa_stream_readable_size(d->stream);
        size = readable == size_t(-1) ? -1 : qint64(readable);
    }
    pa_threaded_mainloop_unlock(Connection::instance().loop());
    return size;
}

// The block stays the stream's own until drop() releases it, so the data must be used or copied
// before that. Each true result needs one drop(), otherwise the next peek() returns the same block
// again.
bool RecordStream::peek(const void **data, size_t *size)
{
    if (!d->stream)
        return false;
    pa_threaded_mainloop_lock(Connection::instance().loop());
    const bool ok = pa_stream_peek(d->stream, data, size) == 0 && *size > 0;
    pa_threaded_mainloop_unlock(Connection::instance().loop());
    return ok;
}

qint64 RecordStream::take(QByteArray *buffer, char silence)
{
    if (!d->stream)
        return -1;
    pa_threaded_mainloop_lock(Connection::instance().loop());
    qint64 taken = 0;
    while (pa_stream_get_state(d->stream) == PA_STREAM_READY) {
        const void *data = nullptr;
        size_t size = 0;
        // An empty queue ends the loop with size 0, while a hole has a size and goes on to be
        // filled. The silence byte depends on the format: unsigned 8-bit audio rests at 0x80,
        // signed and float samples at 0.
        if (pa_stream_peek(d->stream, &data, &size) != 0 || size == 0)
            break;
        if (data)
            buffer->append(static_cast<const char *>(data), int(size));
        else
            buffer->append(int(size), silence);
        taken += qint64(size);
        pa_stream_drop(d->stream);
    }
    // Told apart from an empty queue: a healthy stream with nothing to read returns 0, a stream
    // that is no longer ready returns -1.
    const bool failed = pa_stream_get_state(d->stream) != PA_STREAM_READY;
    pa_threaded_mainloop_unlock(Connection::instance().loop());
    return failed ? -1 : taken;
}

bool RecordStream::drop()
{
    if (!d->stream)
        return false;
    pa_threaded_mainloop_lock(Connection::instance().loop());
    const bool ok = pa_stream_drop(d->stream) == 0;
    pa_threaded_mainloop_unlock(Connection::instance().loop());
    return ok;
}

// Changes the level of this recording alone, not that of the source that other programs share. The
// request is sent without waiting, so true means it went out, not that the server has applied it.
bool RecordStream::setVolume(double volume)
{
    if (!d->stream)
        return false;
    Connection &c = Connection::instance();
    pa_threaded_mainloop_lock(c.loop());
    pa_cvolume levels;
    // Values outside 0 to 1 are clamped, so the stream can be lowered but not amplified.
    // PulseAudio's scale is cubic: a linear 0.5 becomes about 79 percent of its normal volume.
    pa_cvolume_set(&levels, uint8_t(d->channels), pa_sw_volume_from_linear(qBound(0.0, volume, 1.0)));
    pa_operation *operation = pa_context_set_source_output_volume(c.context(), pa_stream_get_index(d->stream),
                                                                  &levels, nullptr, nullptr);
    if (operation)
        pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(c.loop());
    return operation != nullptr;
}

} // namespace HxPulse
