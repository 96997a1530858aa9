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
    // What follows the one blank; nothing where there is none, or more.
    const int blank = time.indexOf(QLatin1Char(' '));
    if (blank < 0 || time.indexOf(QLatin1Char(' '), blank + 1) >= 0)
        return QString();
    return time.mid(blank + 1);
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
    // Each key is looked up once: a row is read from every board message.
    const auto end = data.constEnd();
    auto it = data.constFind(QLatin1String("nickname"));
    if (it != end)
        map[QStringLiteral("userName")] = it.value().toString();
    if ((it = data.constFind(QLatin1String("uuid"))) != end)
        map[QStringLiteral("userID")] = it.value().toString();
    if ((it = data.constFind(QLatin1String("id"))) != end)
        map[QStringLiteral("messageID")] = qint64(it.value().toDouble());
    if ((it = data.constFind(QLatin1String("user_type"))) != end)
        map[QStringLiteral("userType")] = shownUserType(it.value().toString());
    if ((it = data.constFind(QLatin1String("time"))) != end)
        map[QStringLiteral("time")] = timeOfDay(it.value().toString());
    if ((it = data.constFind(QLatin1String("content"))) == end)
        return map;
    const HxMessageContent content = HxMessageContent::fromJson(
        it.value().toArray(), m_teacherBoard ? HxMessageContent::Teacher : HxMessageContent::Student);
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
