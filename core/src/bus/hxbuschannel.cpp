/*
 * Connects the signals and slots of QObjects to a bus channel and prepares the arguments of a
 * notification. attach() and detach() parse both texts into a Signature, resolve the object's side
 * through its meta-object, ask the Channel for the number of the other side, and join or part the
 * two on the calling thread's invoker. parameterTypes() turns a signature into meta-type ids, the
 * form in which Arguments::build() expects them.
 */
#include "hxbuschannel_p.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>

#include <cstring>

namespace HxBusChannel {

namespace {

// Qt's SIGNAL()/SLOT() macros may add a source location behind the text's
// terminating zero when locations are flagged. Nothing tells a flagged text
// from any other, so reading past the zero could run off the caller's
// buffer: messages always leave the location part empty.
const char *const noLocation = "";

const char *className(const QObject *object)
{
    return object ? object->metaObject()->className() : "(null)";
}

void warnMember(const char *channel, const char *operation, const Signature &signature, const char *owner)
{
    // With a closing parenthesis the text at least looks like a signature, so the member is
    // reported as unknown. A null signature has an empty text and takes the second branch.
    if (std::strchr(signature.text(), ')')) {
        qWarning("%s::%s: No such %s %s::%s%s%s", channel, operation, signature.kind(), owner,
                 signature.text(), noLocation, noLocation);
    } else {
        qWarning("%s::%s: Parentheses expected, %s %s::%s%s%s", channel, operation, signature.kind(), owner,
                 signature.text(), noLocation, noLocation);
    }
}

void warnIncompatible(const char *channel, const char *fromClass, const Signature &from, const char *toClass,
                      const Signature &to)
{
    qWarning("%s::attach: Incompatible sender/receiver arguments%s%s\n        %s::%s --> %s::%s", channel,
             noLocation, noLocation, fromClass, from.text(), toClass, to.text());
}

bool checkNotNull(const char *channel, const char *operation, const void *a, const void *b, const void *c)
{
    if (a && b && c)
        return true;
    qWarning("%s::%s: Invalid null parameter", channel, operation);
    return false;
}

void warnUnknownTypes(const char *channel, const char *operation, const Signature &signature)
{
    qWarning("%s::%s: Unregistered parameter type in %s::%s%s%s", channel, operation, channel,
             signature.text(), noLocation, noLocation);
}

} // namespace

// Keeps the caller's pointer without copying the text, so the text must outlive this object. For
// "2changed( int )" the normalised form is "changed(int)" and the key "2changed(int)"; a null or
// empty text leaves both empty.
Signature::Signature(const char *raw)
    : m_raw(raw)
{
    if (isNull())
        return;
    m_normalized = QMetaObject::normalizedSignature(raw + 1);
    m_key.reserve(m_normalized.size() + 1);
    m_key.append(raw[0]);
    m_key.append(m_normalized);
}

bool Signature::hasParentheses() const
{
    const int open = m_normalized.indexOf('(');
    return open >= 0 && m_normalized.indexOf(')', open) > open;
}

const char *Signature::kind() const
{
    // The two low bits of the code character tell the kind: '1' is 0x31 and gives 1, '2' is 0x32
    // and gives 2. A null text counts as 0 and falls to the default.
    switch (isNull() ? 0 : m_raw[0] & 3) {
    case 1:
        return "slot";
    case 2:
        return "signal";
    default:
        return "method";
    }
}

// Splits the list at commas outside angle brackets. In "moved(int,QMap<int,QString>)" the second
// comma is met at depth 1 and skipped, which leaves two names, int and QMap<int,QString>. An empty
// list succeeds with no types; after a failure types may still hold the ids found before the
// unknown one.
bool parameterTypes(const QByteArray &normalized, QVector<int> *types)
{
    types->clear();
    const int open = normalized.indexOf('(');
    const int close = open < 0 ? -1 : normalized.indexOf(')', open);
    if (close < 0)
        return false;
    const QByteArray list = normalized.mid(open + 1, close - open - 1);
    if (list.isEmpty())
        return true;
    int depth = 0;
    int start = 0;
    for (int i = 0; i <= list.size(); ++i) {
        // One step past the end a comma is made up, so the last parameter is closed by the same
        // branch as the others.
        const char c = i < list.size() ? list.at(i) : ',';
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (c == ',' && depth == 0) {
            const int type = QMetaType::type(list.mid(start, i - start).constData());
            if (type == QMetaType::UnknownType)
                return false;
            types->append(type);
            start = i + 1;
        }
    }
    return true;
}

bool attach(Channel &channel, const char *signal, const QObject *receiver, const char *member)
{
    if (!checkNotNull(channel.name(), "attach", signal, receiver, member))
        return false;
    const Signature channelSignature(signal);
    const Signature memberSignature(member);
    // Both texts need a parameter list before the argument check can read them.
    if (!memberSignature.hasParentheses()) {
        warnMember(channel.name(), "attach", memberSignature, className(receiver));
        return false;
    }
    if (!channelSignature.hasParentheses()) {
        warnMember(channel.name(), "attach", channelSignature, channel.name());
        return false;
    }
    // The receiver may take fewer arguments than the channel sends, but those it takes must match
    // in order: changed(int,QString) fits refresh(int), not refresh(QString).
    if (!QMetaObject::checkConnectArgs(channelSignature.normalized().constData(),
                                       memberSignature.normalized().constData())) {
        warnIncompatible(channel.name(), channel.name(), channelSignature, className(receiver),
                         memberSignature);
        return false;
    }
    // indexOfMethod() also finds signals and invokable methods, so the member's code character
    // does not limit what can be attached; it only affects the wording of warnings.
    const int method = receiver->metaObject()->indexOfMethod(memberSignature.normalized().constData());
    if (method < 0) {
        warnMember(channel.name(), "attach", memberSignature, className(receiver));
        return false;
    }
    // Asked for last, since numberOf() may hand out a new number: a call refused by the checks
    // above uses none up.
    const int number = channel.numberOf(channelSignature);
    if (number < 0) {
        warnUnknownTypes(channel.name(), "attach", channelSignature);
        return false;
    }
    // With UniqueConnection a repeated attach of the same pair makes no second connection and
    // returns false. DirectConnection runs the receiver in the thread that activates the invoker,
    // wherever the receiver lives.
    return bool(QMetaObject::connect(channel.invoker(), number, receiver, method,
                                     Qt::DirectConnection | Qt::UniqueConnection));
}

bool attach(Channel &channel, const QObject *sender, const char *signal, const char *channelSignal)
{
    if (!checkNotNull(channel.name(), "attach", sender, signal, channelSignal))
        return false;
    const Signature senderSignature(signal);
    const Signature channelSignature(channelSignal);
    if (!senderSignature.hasParentheses()) {
        warnMember(channel.name(), "attach", senderSignature, className(sender));
        return false;
    }
    if (!channelSignature.hasParentheses()) {
        warnMember(channel.name(), "attach", channelSignature, channel.name());
        return false;
    }
    if (!QMetaObject::checkConnectArgs(senderSignature.normalized().constData(),
                                       channelSignature.normalized().constData())) {
        warnIncompatible(channel.name(), className(sender), senderSignature, channel.name(),
                         channelSignature);
        return false;
    }
    // In this direction the object is the sender, so only a real signal will do; the channel
    // number then serves as the method index on the invoker.
    const int signalIndex = sender->metaObject()->indexOfSignal(senderSignature.normalized().constData());
    if (signalIndex < 0) {
        warnMember(channel.name(), "attach", senderSignature, className(sender));
        return false;
    }
    const int number = channel.numberOf(channelSignature);
    if (number < 0) {
        warnUnknownTypes(channel.name(), "attach", channelSignature);
        return false;
    }
    return bool(QMetaObject::connect(sender, signalIndex, channel.invoker(), number,
                                     Qt::DirectConnection | Qt::UniqueConnection));
}

bool detach(Channel &channel, const char *signal, const QObject *receiver, const char *member)
{
    if (!checkNotNull(channel.name(), "detach", signal, receiver, member))
        return false;
    const Signature channelSignature(signal);
    const Signature memberSignature(member);
    const int method = memberSignature.hasParentheses()
        ? receiver->metaObject()->indexOfMethod(memberSignature.normalized().constData())
        : -1;
    if (method < 0) {
        warnMember(channel.name(), "detach", memberSignature, className(receiver));
        return false;
    }
    const int number = channel.numberOf(channelSignature);
    if (number < 0)
        return false; // nothing can have been attached under it
    // The invoker is the calling thread's own, so a connection is found only from the thread that
    // attached it. False also means that there was none to remove.
    return QMetaObject::disconnect(channel.invoker(), number, receiver, method);
}

bool detach(Channel &channel, const QObject *sender, const char *signal, const char *channelSignal)
{
    if (!checkNotNull(channel.name(), "detach", sender, signal, channelSignal))
        return false;
    const Signature senderSignature(signal);
    const Signature channelSignature(channelSignal);
    const int signalIndex = senderSignature.hasParentheses()
        ? sender->metaObject()->indexOfSignal(senderSignature.normalized().constData())
        : -1;
    if (signalIndex < 0) {
        warnMember(channel.name(), "detach", senderSignature, className(sender));
        return false;
    }
    const int number = channel.numberOf(channelSignature);
    if (number < 0)
        return false;
    return QMetaObject::disconnect(sender, signalIndex, channel.invoker(), number);
}

// Values that already have the wanted type are passed by address, not copied, so both the caller's
// variants and this object must stay alive while argv() is in use. There is room for ten values at
// most.
bool Arguments::build(const char *channelName, const Signature &signature, const QVector<int> &types,
                      const QVariant *const *values, int count)
{
    if (types.size() != count) {
        qWarning(
            "%s::notify: Insufficient argument%s%s\n        %s::%s, expected %d parameter(s), but got %d",
            channelName, noLocation, noLocation, channelName, signature.text(), int(types.size()), count);
        return false;
    }
    m_argv[0] = nullptr;
    for (int i = 0; i < count; ++i) {
        const QVariant &value = *values[i];
        const int type = types.at(i);
        if (type == QMetaType::QVariant) {
            // A QVariant parameter takes the variant itself, whatever it holds.
            m_argv[i + 1] = const_cast<QVariant *>(&value);
            continue;
        }
        if (value.userType() == type) {
            m_argv[i + 1] = const_cast<void *>(value.constData());
            continue;
        }
        m_converted[i] = value;
        // canConvert() looks only at the types, so the conversion itself is tried as well: for an
        // int parameter the text "42" becomes 42, while "abc" passes the first test and fails the
        // second.
        if (!value.canConvert(type) || !m_converted[i].convert(type)) {
            qWarning("%s::notify: Incompatible argument%s%s\n        %s::%s, %d, %s --> %s", channelName,
                     noLocation, noLocation, channelName, signature.text(), i,
                     value.typeName() ? value.typeName() : "Invalid", QMetaType::typeName(type));
            // Drops the copies made so far, the failed one included; argv() must not be used after
            // a false result.
            for (int k = 0; k <= i; ++k)
                m_converted[k] = QVariant();
            return false;
        }
        m_argv[i + 1] = const_cast<void *>(m_converted[i].constData());
    }
    return true;
}

} // namespace HxBusChannel
