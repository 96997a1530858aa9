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
    if (!contentArray(manager->messageBody(), &content))
        return;
    HxChatKernel *kernel = manager->kernel();
    const QJsonObject data {
        {QStringLiteral("nickname"), manager->userName()},
        {QStringLiteral("uuid"), manager->userID()},
        {QStringLiteral("id"), double(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("user_type"), manager->userType()},
        {QStringLiteral("time"), kernel ? kernel->messageTime() : QString()},
        {QStringLiteral("content"), content},
    };
    publish(m_topicPrefix + manager->roomID(), m_path, data);
}

QString HxSendBoardMessage::timeOfDay(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(' '));
    return parts.size() == 2 ? parts.last() : QString();
}

QString HxSendBoardMessage::shownUserType(const QString &userType)
{
    static const QStringList roles {QStringLiteral("teacher"), QStringLiteral("assistant"),
                                    QStringLiteral("host"), QStringLiteral("student")};
    return roles.contains(userType) ? userType : QStringLiteral("student");
}

QVariantMap HxSendBoardMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, m_path, &ok);
    QVariantMap map;
    if (!ok)
        return map;
    if (data.contains(QLatin1String("nickname")))
        map[QStringLiteral("userName")] = data.value(QLatin1String("nickname")).toString();
    if (data.contains(QLatin1String("uuid")))
        map[QStringLiteral("userID")] = data.value(QLatin1String("uuid")).toString();
    if (data.contains(QLatin1String("id")))
        map[QStringLiteral("messageID")] = qint64(data.value(QLatin1String("id")).toDouble());
    if (data.contains(QLatin1String("user_type")))
        map[QStringLiteral("userType")] = shownUserType(data.value(QLatin1String("user_type")).toString());
    if (data.contains(QLatin1String("time")))
        map[QStringLiteral("time")] = timeOfDay(data.value(QLatin1String("time")).toString());
    if (!data.contains(QLatin1String("content")))
        return map;
    const HxMessageContent content
        = HxMessageContent::fromJson(data.value(QLatin1String("content")).toArray(),
                                     m_teacherBoard ? HxMessageContent::Teacher : HxMessageContent::Student);
    map[QStringLiteral("isSpecialMessage")] = 0;
    map[QStringLiteral("messageBody")] = content.body;
    if (HxChatKernel *kernel = manager->kernel()) {
        if (m_teacherBoard)
            kernel->insertTeacherImage(content.pictures);
        else
            kernel->insertStudentImage(content.pictures);
    }
    if (m_teacherBoard) {
        map[QStringLiteral("atUserID")] = content.atUserIDs;
        map[QStringLiteral("atMessageBody")] = HxSendTeacherMessage::summary(data);
    }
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

QString HxSendTeacherMessage::summary(const QJsonObject &data)
{
    QString text = data.value(QLatin1String("nickname")).toString()
        + QCoreApplication::translate("QObject", "(")
        + roleText(data.value(QLatin1String("user_type")).toString())
        + QCoreApplication::translate("QObject", ")") + QCoreApplication::translate("QObject", ":");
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
            if (splitMention(itemData, &name, &id))
                text += QLatin1Char('@') + name + QLatin1Char(' ');
        }
    }
    return text;
}
