#pragma once

#include "mmq_export.h"

#include <QByteArray>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace MMQ {

class MessagePrivate;

// One MQTT application message: what publish() sends and received() hands
// over. A plain value; copies share their data until one of them changes.
class MMQ_EXPORT Message
{
public:
    Message();
    Message(quint16 id, const QString &topic, const QByteArray &payload, quint8 qos = 0, bool retain = false,
            bool dup = false);
    Message(const Message &other);
    Message &operator=(const Message &other);
    ~Message();

    bool operator==(const Message &other) const;
    bool operator!=(const Message &other) const { return !(*this == other); }

    quint16 id() const;
    void setId(quint16 id);

    QString topic() const;
    void setTopic(const QString &topic);

    QByteArray payload() const;
    void setPayload(const QByteArray &payload);

    // 0, 1 or 2; other values are clamped to 2 when the message is sent.
    quint8 qos() const;
    void setQos(quint8 qos);

    bool retain() const;
    void setRetain(bool retain);

    bool dup() const;
    void setDup(bool dup);

private:
    QSharedDataPointer<MessagePrivate> d;
};

} // namespace MMQ

Q_DECLARE_METATYPE(MMQ::Message)
