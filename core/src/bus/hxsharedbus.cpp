#include "hxsharedbus.h"

#include "hxbuschannel_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QThread>
#include <QThreadStorage>

#include <memory>

using namespace HxBusChannel;

namespace {

const char *const channelName = "SharedChannel";

// Fixed once when the library loads; 2015 while that id is free.
const QEvent::Type channelEventType = QEvent::Type(QEvent::registerEventType(2015));

// Deep copies of one notification's arguments, shared by the events that
// carry it to the other threads; the last holder frees them.
class ArgumentPack
{
public:
    ArgumentPack(int number, const QVector<int> &types, void *const *argv)
        : number(number)
        , types(types)
        , argv(types.size() + 1, nullptr)
    {
        for (int i = 0; i < types.size(); ++i)
            this->argv[i + 1] = QMetaType::create(types.at(i), argv[i + 1]);
    }
    ~ArgumentPack()
    {
        for (int i = 0; i < types.size(); ++i)
            QMetaType::destroy(types.at(i), argv[i + 1]);
    }
    ArgumentPack(const ArgumentPack &) = delete;
    ArgumentPack &operator=(const ArgumentPack &) = delete;

    const int number;
    const QVector<int> types;
    QVector<void *> argv;
};

using SharedPack = std::shared_ptr<ArgumentPack>;

class ChannelEvent : public QEvent
{
public:
    explicit ChannelEvent(SharedPack pack)
        : QEvent(channelEventType)
        , pack(std::move(pack))
    {
    }
    const SharedPack pack;
};

class SharedInvoker;
void broadcast(int number, const QVector<int> &types, void *const *argv);

// The registry of the process-wide channel. Channel numbers are used as
// signal indices of the invokers past QObject's own few methods; they are
// never removed or reused.
struct ChannelShared
{
    QReadWriteLock lock;
    QList<SharedInvoker *> invokers; // in creation order
    int counter = 2015;
    QHash<QByteArray, int> numbers;
    QHash<int, QVector<int>> types;
};

Q_GLOBAL_STATIC(ChannelShared, channelShared)

// One per thread that used the shared bus, living in that thread: the
// receivers attached from the thread hang on its channel signals, and
// notifications from other threads reach it as events.
class SharedInvoker : public QObject
{
public:
    SharedInvoker()
    {
        ChannelShared *channel = channelShared();
        QWriteLocker channelLocker(&channel->lock);
        for (SharedInvoker *other : qAsConst(channel->invokers)) {
            QWriteLocker otherLocker(&other->m_lock);
            other->m_others.append(this);
            m_others.append(other);
        }
        channel->invokers.append(this);
    }

    ~SharedInvoker() override
    {
        if (channelShared.isDestroyed())
            return;
        ChannelShared *channel = channelShared();
        QWriteLocker channelLocker(&channel->lock);
        for (SharedInvoker *other : qAsConst(channel->invokers)) {
            QWriteLocker otherLocker(&other->m_lock);
            other->m_others.removeOne(this);
        }
        channel->invokers.removeOne(this);
        // Events still queued for this object go with it (QObject's destructor).
    }

    // A forwarded sender signal arrives here, in the emitting thread.
    int qt_metacall(QMetaObject::Call call, int id, void **argv) override
    {
        const int rest = QObject::qt_metacall(call, id, argv);
        if (rest < 0 || call != QMetaObject::InvokeMetaMethod)
            return rest;
        ChannelShared *channel = channelShared();
        if (QThread::currentThread() != thread()) {
            // The sender emitted in another thread than the one that forwarded
            // it. Calling this thread's receivers from there would break the
            // promise that receivers run in their own thread, so the emission
            // goes out as a notification of the emitting thread instead.
            QVector<int> types;
            {
                QReadLocker channelLocker(&channel->lock);
                const auto known = channel->types.constFind(id);
                if (known == channel->types.constEnd())
                    return -1;
                types = *known;
            }
            broadcast(id, types, argv);
            return -1;
        }
        {
            QReadLocker channelLocker(&channel->lock);
            const auto types = channel->types.constFind(id);
            if (types == channel->types.constEnd())
                return -1;
            QReadLocker ownLocker(&m_lock);
            if (!m_others.isEmpty()) {
                const SharedPack pack = std::make_shared<ArgumentPack>(id, *types, argv);
                for (SharedInvoker *other : qAsConst(m_others))
                    QCoreApplication::postEvent(other, new ChannelEvent(pack));
            }
        }
        // No lock is held while this thread's receivers run: they may attach,
        // notify or start threads, which take the locks for writing.
        QMetaObject::activate(this, 0, id, argv);
        return -1;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != channelEventType)
            return QObject::event(event);
        const SharedPack &pack = static_cast<ChannelEvent *>(event)->pack;
        QMetaObject::activate(this, 0, pack->number, pack->argv.data());
        return true;
    }

private:
    QReadWriteLock m_lock;
    QList<SharedInvoker *> m_others;
};

Q_GLOBAL_STATIC(QThreadStorage<SharedInvoker *>, sharedInvokers)

SharedInvoker *threadInvoker()
{
    QThreadStorage<SharedInvoker *> *storage = sharedInvokers();
    if (!storage->hasLocalData())
        storage->setLocalData(new SharedInvoker);
    return storage->localData();
}

// The number of a known signature, or -1; and its types.
int knownNumber(const QByteArray &key, QVector<int> *types)
{
    ChannelShared *channel = channelShared();
    QReadLocker locker(&channel->lock);
    const int number = channel->numbers.value(key, -1);
    if (number >= 0 && types)
        *types = channel->types.value(number);
    return number;
}

class Shared : public Channel
{
public:
    const char *name() const override { return channelName; }
    QObject *invoker() override { return threadInvoker(); }

    int numberOf(const Signature &signature) override
    {
        int number = knownNumber(signature.key(), nullptr);
        if (number >= 0)
            return number;
        QVector<int> types;
        if (!parameterTypes(signature.normalized(), &types))
            return -1;
        ChannelShared *channel = channelShared();
        QWriteLocker locker(&channel->lock);
        // Another thread may have given it a number meanwhile.
        number = channel->numbers.value(signature.key(), -1);
        if (number < 0) {
            number = ++channel->counter;
            channel->numbers.insert(signature.key(), number);
            channel->types.insert(number, types);
        }
        return number;
    }
};

// Deep copies of the arguments go to every other thread's invoker; this
// thread's receivers run now, on the same copies, with no lock held.
void broadcast(int number, const QVector<int> &types, void *const *argv)
{
    SharedInvoker *self = threadInvoker();
    const SharedPack pack = std::make_shared<ArgumentPack>(number, types, argv);
    {
        ChannelShared *channel = channelShared();
        QReadLocker locker(&channel->lock);
        for (SharedInvoker *invoker : qAsConst(channel->invokers)) {
            if (invoker != self)
                QCoreApplication::postEvent(invoker, new ChannelEvent(pack));
        }
    }
    QMetaObject::activate(self, 0, number, pack->argv.data());
}

void notifyWith(const char *signal, const QVariant *const *values, int count)
{
    if (!signal || !*signal)
        return;
    threadInvoker();
    const Signature signature(signal);
    QVector<int> types;
    const int number = knownNumber(signature.key(), &types);
    if (number < 0)
        return; // nobody ever attached, detached or forwarded under it
    Arguments arguments;
    if (!arguments.build(channelName, signature, types, values, count))
        return;
    broadcast(number, types, arguments.argv());
}

} // namespace

namespace HxSharedBus {

bool attach(const char *signal, const QObject *receiver, const char *member)
{
    Shared channel;
    return HxBusChannel::attach(channel, signal, receiver, member);
}

bool attach(const QObject *sender, const char *signal, const char *channelSignal)
{
    Shared channel;
    return HxBusChannel::attach(channel, sender, signal, channelSignal);
}

bool detach(const char *signal, const QObject *receiver, const char *member)
{
    Shared channel;
    return HxBusChannel::detach(channel, signal, receiver, member);
}

bool detach(const QObject *sender, const char *signal, const char *channelSignal)
{
    Shared channel;
    return HxBusChannel::detach(channel, sender, signal, channelSignal);
}

#include "hxbusnotify.inc"

} // namespace HxSharedBus
