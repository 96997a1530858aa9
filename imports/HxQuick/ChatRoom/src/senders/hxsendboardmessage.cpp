/*
 * Builds, publishes and parses the chat messages of both boards. send() turns the manager's text
 * into a content array and publishes it with the sender's data; parse() turns received data back
 * into the map a discussion list takes. The two subclasses only supply path, topic prefix and
 * board flag, and the teacher board adds a summary line and the mentioned IDs. A key missing from
 * the data is missing from the map too, so callers can tell an incomplete message by the map's
 * size.
 */
#include "hxsendboardmessage.h"

#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxmessagecontent.h"
#include "hxsendmessagemanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>

HxSendBoardMessage::HxSendBoardMessage(const QString &path, const QString &topicPrefix, bool teacherBoard,
                                       QObject *parent)
    : HxSendMessage(parent)
    , m_path(path)
    , m_topicPrefix(topicPrefix)
    , m_teacherBoard(teacherBoard)
{
}

void HxSendBoardMessage::send(HxSendMessageManager *manager)
{
    QJsonArray content;
    // Text that cannot be made into a content array is not published at all.
    if (!contentArray(manager->messageBody(), &content))
        return;
    HxChatKernel *kernel = manager->kernel();
    // The ID is the present time in milliseconds; a double holds whole numbers of that size
    // exactly. Without a kernel the time is sent as an empty string.
    const QJsonObject data {
        {QStringLiteral("nickname"), manager->userName()},
        {QStringLiteral("uuid"), manager->userID()},
        {QStringLiteral("id"), double(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("user_type"), manager->userType()},
        {QStringLiteral("time"), kernel ? kernel->messageTime() : QString()},
        {QStringLiteral("content"), content},
    };
    // For room "12" the topic is "chat_12" on the student board and "manage_12" on the teacher
    // board.
    publish(m_topicPrefix + manager->roomID(), m_path, data);
}

QString HxSendBoardMessage::timeOfDay(const QString &time)
{
    // What follows the one blank; nothing where there is none, or more.
    const int blank = time.indexOf(QLatin1Char(' '));
    // In "day 08:09:10" the blank is at 3 and the text from 4 on, "08:09:10", is returned.
    // "08:09:10" alone and "day 08:09:10 x" both give an empty string.
    if (blank < 0 || time.indexOf(QLatin1Char(' '), blank + 1) >= 0)
        return QString();
    return time.mid(blank + 1);
}

QString HxSendBoardMessage::shownUserType(const QString &userType)
{
    // The comparison is exact, so "Teacher" with a capital is shown as "student".
    static const QStringList roles {QStringLiteral("teacher"), QStringLiteral("assistant"),
                                    QStringLiteral("host"), QStringLiteral("student")};
    return roles.contains(userType) ? userType : QStringLiteral("student");
}

QVariantMap HxSendBoardMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, m_path, &ok);
    QVariantMap map;
    // Data that is refused gives an empty map, which no caller can take for a full row.
    if (!ok)
        return map;
    // A row is read from every board message: each key is looked up once,
    // and the row's keys go in in the map's own order, each after the last.
    const auto end = data.constEnd();
    const auto nickname = data.constFind(QLatin1String("nickname"));
    const auto uuid = data.constFind(QLatin1String("uuid"));
    const auto id = data.constFind(QLatin1String("id"));
    const auto userType = data.constFind(QLatin1String("user_type"));
    const auto time = data.constFind(QLatin1String("time"));
    const auto content = data.constFind(QLatin1String("content"));
    // The hint cend() fits only while keys come in ascending order: atMessageBody, atUserID,
    // isSpecialMessage, messageBody, messageID, time, userID, userName, userType. Put a new key at
    // its sorted place; elsewhere the map stays correct but the gain is lost.
    const auto append = [&map](const QString &key, const QVariant &value) { map.insert(map.cend(), key, value); };
    if (content != end) {
        const HxMessageContent parts = HxMessageContent::fromJson(
            content.value().toArray(), m_teacherBoard ? HxMessageContent::Teacher : HxMessageContent::Student);
        if (m_teacherBoard) {
            // The summary gets the whole data, as it needs the nickname and role besides the
            // content.
            append(QStringLiteral("atMessageBody"), HxSendTeacherMessage::summary(data));
            append(QStringLiteral("atUserID"), parts.atUserIDs);
        }
        append(QStringLiteral("isSpecialMessage"), 0);
        append(QStringLiteral("messageBody"), parts.body);
        // Parsing also hands the pictures to the kernel, kept apart by board. Without a kernel
        // this is skipped and the row is still built.
        if (HxChatKernel *kernel = manager->kernel()) {
            if (m_teacherBoard)
                kernel->insertTeacherImage(parts.pictures);
            else
                kernel->insertStudentImage(parts.pictures);
        }
    }
    if (id != end)
        append(QStringLiteral("messageID"), qint64(id.value().toDouble()));
    if (time != end)
        append(QStringLiteral("time"), timeOfDay(time.value().toString()));
    if (uuid != end)
        append(QStringLiteral("userID"), uuid.value().toString());
    if (nickname != end)
        append(QStringLiteral("userName"), nickname.value().toString());
    if (userType != end)
        append(QStringLiteral("userType"), shownUserType(userType.value().toString()));
    return map;
}

HxSendStudentMessage::HxSendStudentMessage(QObject *parent)
    : HxSendBoardMessage(QStringLiteral("chat/student_message_create"), QStringLiteral("chat_"), false,
                         parent)
{
}

HxSendTeacherMessage::HxSendTeacherMessage(QObject *parent)
    : HxSendBoardMessage(QStringLiteral("chat/teacher_message_create"), QStringLiteral("manage_"), true,
                         parent)
{
}

namespace {

// The words are literals in each call so that the translation tools can find them. An unknown role
// gives an empty string, which leaves the brackets in the summary empty.
QString roleText(const QString &userType)
{
    if (userType == QLatin1String("teacher"))
        return QCoreApplication::translate("QObject", "teacher");
    if (userType == QLatin1String("assistant"))
        return QCoreApplication::translate("QObject", "assistant");
    if (userType == QLatin1String("host"))
        return QCoreApplication::translate("QObject", "host");
    if (userType == QLatin1String("student"))
        return QCoreApplication::translate("QObject", "student");
    return QString();
}

} // namespace

// Untranslated, nickname "abc" with role "host" and the elements text "hi " and a face gives
// "abc(host):hi [face]". Missing content leaves just the part up to the colon.
QString HxSendTeacherMessage::summary(const QJsonObject &data)
{
    QString text = data.value(QLatin1String("nickname")).toString()
        + QCoreApplication::translate("QObject", "(")
        + roleText(data.value(QLatin1String("user_type")).toString())
        + QCoreApplication::translate("QObject", ")") + QCoreApplication::translate("QObject", ":");
    // Elements are added in their order in the message; a type not handled below adds nothing.
    for (const QJsonValue &value : data.value(QLatin1String("content")).toArray()) {
        const QJsonObject element = value.toObject();
        const QString type = element.value(QLatin1String("type")).toString();
        const QString itemData = element.value(QLatin1String("data")).toString();
        if (type == QLatin1String("text")) {
            text += itemData;
        } else if (type == QLatin1String("face")) {
            text += QLatin1Char('[') + QCoreApplication::translate("QObject", "face") + QLatin1Char(']');
        } else if (type == QLatin1String("image")) {
            text += QLatin1Char('[') + QCoreApplication::translate("QObject", "image") + QLatin1Char(']');
        } else if (type == QLatin1String("@")) {
            QString name, id;
            // Only the name is shown; the ID is split off and dropped. A mention that cannot be
            // split adds no text.
            if (splitMention(itemData, &name, &id))
                text += QLatin1Char('@') + name + QLatin1Char(' ');
        }
    }
    return text;
}
