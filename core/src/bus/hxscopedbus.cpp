#include "hxscopedbus.h"

#include "hxbuschannel_p.h"

#include <QHash>
#include <QThread>
#include <QThreadStorage>

using namespace HxBusChannel;

namespace {

const char *const channelName = "ScopedChannel";

// One per thread that used the scoped bus, with that thread's own channel:
// only the thread itself touches it, so it needs no lock.
class ScopedInvoker : public QObject
{
public:
    int numberOf(const Signature &signature)
    {
        int number = m_numbers.value(signature.key(), -1);
        if (number >= 0)
            return number;
        QVector<int> types;
        if (!parameterTypes(signature.normalized(), &types))
            return -1;
        number = ++m_counter;
        m_numbers.insert(signature.key(), number);
        m_types.insert(number, types);
        return number;
    }

    int knownNumber(const QByteArray &key, QVector<int> *types) const
    {
        const int number = m_numbers.value(key, -1);
        if (number >= 0)
            *types = m_types.value(number);
        return number;
    }

    // A forwarded sender signal: its receivers run now, on the sender's own
    // arguments. An emission in another thread than this channel's is not
    // delivered: the scoped bus never crosses threads, and its unlocked
    // state must not be touched from there.
    int qt_metacall(QMetaObject::Call call, int id, void **argv) override
    {
        const int rest = QObject::qt_metacall(call, id, argv);
        if (rest < 0 || call != QMetaObject::InvokeMetaMethod)
            return rest;
        if (QThread::currentThread() == thread())
            QMetaObject::activate(this, 0, id, argv);
        return -1;
    }

private:
    int m_counter = 1986;
    QHash<QByteArray, int> m_numbers;
    QHash<int, QVector<int>> m_types;
};

Q_GLOBAL_STATIC(QThreadStorage<ScopedInvoker *>, scopedInvokers)

ScopedInvoker *threadInvoker()
{
    QThreadStorage<ScopedInvoker *> *storage = scopedInvokers();
    if (!storage->hasLocalData())
        storage->setLocalData(new ScopedInvoker);
    return storage->localData();
}

class Scoped : public Channel
{
public:
    const char *name() const override { return channelName; }
    QObject *invoker() override { return threadInvoker(); }
    int numberOf(const Signature &signature) override { return threadInvoker()->numberOf(signature); }
};

void notifyWith(const char *signal, const QVariant *const *values, int count)
{
    if (!signal || !*signal)
        return;
    ScopedInvoker *self = threadInvoker();
    const Signature signature(signal);
    QVector<int> types;
    const int number = self->knownNumber(signature.key(), &types);
    if (number < 0)
        return;
    Arguments arguments;
    if (!arguments.build(channelName, signature, types, values, count))
        return;
    QMetaObject::activate(self, 0, number, arguments.argv());
}

} // namespace

namespace HxScopedBus {

bool attach(const char *signal, const QObject *receiver, const char *member)
{
    Scoped channel;
    return HxBusChannel::attach(channel, signal, receiver, member);
}

bool attach(const QObject *sender, const char *signal, const char *channelSignal)
{
    Scoped channel;
    return HxBusChannel::attach(channel, sender, signal, channelSignal);
}

bool detach(const char *signal, const QObject *receiver, const char *member)
{
    Scoped channel;
    return HxBusChannel::detach(channel, signal, receiver, member);
}

bool detach(const QObject *sender, const char *signal, const char *channelSignal)
{
    Scoped channel;
    return HxBusChannel::detach(channel, sender, signal, channelSignal);
}

#include "hxbusnotify.inc"

} // namespace HxScopedBus
