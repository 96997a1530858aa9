// The room's RTC signalling server, on the broker: teacher and student each
// publish their microphone and pictures and subscribe to the other's; the
// server answers the joins and relays offers, answers and candidates
// between them, and tells each side when the other leaves.
//
// Members write to the server's topic; the server writes to each member's
// own <id>_<room>, where only that member reads.
#include "hxclassroom.h"

#include <hxtestutils.h>

#include <QJsonDocument>
#include <QMutexLocker>

QString HxClassroom::rtcTopic() const
{
    return hxtest::loopbackHost();
}

void HxClassroom::toMember(const QString &member, const QString &path, QJsonObject data)
{
    data.insert("rid", m_room);
    const QJsonObject message {{"path", path}, {"data", data}};
    m_server.publish(member + QLatin1Char('_') + m_room, QJsonDocument(message).toJson(QJsonDocument::Compact), 1);
}

void HxClassroom::serverMessage(const HxTestMqttMessage &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.payload).object();
    if (message.topic == rtcTopic()) {
        rtcMessage(object);
        return;
    }
    // The boards' messages, kept for getChats.
    const QString path = object.value("path").toString();
    const int type = path == QLatin1String("chat/student_message_create") ? 1
        : path == QLatin1String("chat/teacher_message_create")           ? 2
                                                                          : 0;
    if (type == 0 || !object.value("data").isObject())
        return;
    QMutexLocker locker(&m_mutex);
    m_history.append(QJsonObject {{"id", m_nextMessageId++}, {"type", type}, {"content", object}});
}

void HxClassroom::rtcMessage(const QJsonObject &message)
{
    // The client puts the fields beside "path"; accept them inside "data" too.
    QJsonObject fields = message.value("data").toObject();
    for (auto it = message.constBegin(); it != message.constEnd(); ++it)
        fields.insert(it.key(), it.value());
    const QString type = fields.value("path").toString().section(QLatin1Char('/'), 1);
    const QString from = fields.value("fid").toString();
    const QString to = fields.value("tid").toString();
    if (fields.value("rid").toString() != m_room || from.isEmpty())
        return;
    bool isTeacher = false;
    {
        QMutexLocker locker(&m_mutex);
        isTeacher = m_nicknames.contains(from);
    }
    RtcPeer &self = isTeacher ? m_rtcTeacher : m_rtcStudent;
    RtcPeer &other = isTeacher ? m_rtcStudent : m_rtcTeacher;
    if (type == QLatin1String("join")) {
        self = RtcPeer {from, QString()};
        toMember(from, QStringLiteral("rtcserver/join"), {{"fid", from}, {"tid", from}});
        // The other side publishes already.
        if (!other.offer.isEmpty()) {
            toMember(from, QStringLiteral("rtcserver/pub"), {{"fid", other.id}, {"tid", from}});
            if (!isTeacher)
                toMember(from, QStringLiteral("rtcserver/offer"), {{"fid", other.id}, {"tid", from}, {"sdp", other.offer}});
        }
    } else if (type == QLatin1String("offer") && to == from) {
        // A publisher's offer: the other side may subscribe to it.
        self = RtcPeer {from, fields.value("sdp").toString()};
        if (other.id.isEmpty())
            return;
        if (isTeacher) {
            // The student's subscriber takes the teacher's offer straight away.
            toMember(other.id, QStringLiteral("rtcserver/pub"), {{"fid", from}, {"tid", other.id}});
            toMember(other.id, QStringLiteral("rtcserver/offer"), {{"fid", from}, {"tid", other.id}, {"sdp", self.offer}});
        } else {
            toMember(other.id, QStringLiteral("rtcserver/pub"), {{"fid", from}, {"tid", other.id}});
        }
    } else if (type == QLatin1String("sub")) {
        // The teacher subscribes to the student's stream.
        if (other.id == to && !other.offer.isEmpty())
            toMember(from, QStringLiteral("rtcserver/offer"), {{"fid", to}, {"tid", from}, {"sdp", other.offer}});
    } else if (type == QLatin1String("answer")) {
        // A subscriber's answer goes to the publisher it subscribed to.
        if (!other.id.isEmpty())
            toMember(other.id, QStringLiteral("rtcserver/answer"),
                     {{"fid", from}, {"tid", other.id}, {"sdp", fields.value("sdp")}});
    } else if (type == QLatin1String("candidate")) {
        if (other.id.isEmpty())
            return;
        QJsonObject candidate {{"fid", from}, {"tid", to}};
        for (const char *key : {"candidate", "sdpMid", "sdpMLineIndex"})
            if (fields.contains(QLatin1String(key)))
                candidate.insert(QLatin1String(key), fields.value(QLatin1String(key)));
        toMember(other.id, QStringLiteral("rtcserver/candidate"), candidate);
    } else if (type == QLatin1String("logout")) {
        if (!other.id.isEmpty() && self.id == from)
            toMember(other.id, QStringLiteral("rtcserver/unpub"), {{"fid", from}, {"tid", other.id}});
        self = RtcPeer();
    }
}
