/*
 * Holds the fields of one MQTT message in a reference-counted private object, which copies of a
 * Message share instead of duplicating topic and payload.
 */
#include "mmqmessage.h"

namespace MMQ {

class MessagePrivate : public QSharedData
{
public:
    quint16 id = 0;
    QString topic;
    QByteArray payload;
    quint8 qos = 0;
    bool retain = false;
    bool dup = false;
};

Message::Message()
    : d(new MessagePrivate)
{
}

Message::Message(quint16 id, const QString &topic, const QByteArray &payload, quint8 qos, bool retain,
                 bool dup)
    : d(new MessagePrivate)
{
    d->id = id;
    d->topic = topic;
    d->payload = payload;
    d->qos = qos;
    d->retain = retain;
    d->dup = dup;
}

// Defaulted here and not in the header because the shared pointer needs the complete
// MessagePrivate to copy or delete it.
Message::Message(const Message &other) = default;
Message &Message::operator=(const Message &other) = default;
Message::~Message() = default;

// Two messages sharing one private object are equal without looking at the fields. Otherwise every
// field counts, including id and dup: a redelivery with dup set differs from its first delivery
// even when topic and payload match.
bool Message::operator==(const Message &other) const
{
    return d == other.d
        || (d->id == other.d->id && d->topic == other.d->topic && d->payload == other.d->payload
            && d->qos == other.d->qos && d->retain == other.d->retain && d->dup == other.d->dup);
}

quint16 Message::id() const
{
    return d->id;
}
void Message::setId(quint16 id)
{
    d->id = id;
}
QString Message::topic() const
{
    return d->topic;
}
void Message::setTopic(const QString &topic)
{
    d->topic = topic;
}
QByteArray Message::payload() const
{
    return d->payload;
}
void Message::setPayload(const QByteArray &payload)
{
    d->payload = payload;
}
quint8 Message::qos() const
{
    return d->qos;
}
void Message::setQos(quint8 qos)
{
    d->qos = qos;
}
bool Message::retain() const
{
    return d->retain;
}
void Message::setRetain(bool retain)
{
    d->retain = retain;
}
bool Message::dup() const
{
    return d->dup;
}
void Message::setDup(bool dup)
{
    d->dup = dup;
}

} // namespace MMQ
