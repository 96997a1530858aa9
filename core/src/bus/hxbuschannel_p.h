#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

class QObject;

// What the shared and the scoped bus have in common: reading signature texts,
// checking and making connections to a thread's invoker, and turning the
// QVariant arguments of a notification into a meta-call argument array.
namespace HxBusChannel {

// A signature as the caller wrote it: a code character ('1' slot, '2'
// signal, anything else a method), then the signature itself.
class Signature
{
public:
    explicit Signature(const char *raw);

    bool isNull() const { return !m_raw || !*m_raw; }
    // The caller's text without its code character, for messages.
    const char *text() const { return m_raw && *m_raw ? m_raw + 1 : ""; }
    // The normalised signature without the code character.
    const QByteArray &normalized() const { return m_normalized; }
    // The channel key: the code character stays part of it.
    const QByteArray &key() const { return m_key; }
    bool hasParentheses() const;
    const char *kind() const;

private:
    const char *m_raw;
    QByteArray m_normalized;
    QByteArray m_key;
};

// The QMetaType ids of a normalised signature's parameters; false when one of
// them is not a known meta-type (or the text has no parameter list).
bool parameterTypes(const QByteArray &normalized, QVector<int> *types);

// One bus as the attach and detach algorithms see it.
class Channel
{
public:
    virtual ~Channel() = default;
    virtual const char *name() const = 0;
    // The calling thread's invoker, made on first use.
    virtual QObject *invoker() = 0;
    // The channel number of the signature, given on first use; -1 when its
    // parameter types are not all registered meta-types.
    virtual int numberOf(const Signature &signature) = 0;
};

bool attach(Channel &channel, const char *signal, const QObject *receiver, const char *member);
bool attach(Channel &channel, const QObject *sender, const char *signal, const char *channelSignal);
bool detach(Channel &channel, const char *signal, const QObject *receiver, const char *member);
bool detach(Channel &channel, const QObject *sender, const char *signal, const char *channelSignal);

// The argument array of one notification: slot 0 is the (absent) return
// value, slots 1..n point at the callers' variants' data or at converted
// copies held here.
class Arguments
{
public:
    // False, after the warning, when the count or a type does not fit.
    bool build(const char *channelName, const Signature &signature, const QVector<int> &types,
               const QVariant *const *values, int count);
    void **argv() { return m_argv; }

private:
    void *m_argv[11] = {};
    QVariant m_converted[10];
};

} // namespace HxBusChannel
