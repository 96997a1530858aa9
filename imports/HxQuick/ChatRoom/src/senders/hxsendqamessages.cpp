/*
 * Sends announcements, questions and answers, and turns their broadcasts into maps. Announcements
 * and answers go through the web service, while a question is published directly over MQTT. A
 * send() with content first passes the text through contentArray() and stops if that fails. Each
 * parse() begins with receivedData() on its own path and leaves out keys that the data lacks. Two
 * parsers do more than build a map: an announcement hands its pictures to the kernel, and a
 * question calls takeQuestionNumber().
 */
#include "hxsendqamessages.h"

#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxmessagecontent.h"
#include "hxsendboardmessage.h"
#include "hxsendmessagemanager.h"
#include "hxwebservice.h"

#include <QDateTime>

namespace {

const QString announcePath = QStringLiteral("chat/announcement_create");
const QString unannouncePath = QStringLiteral("chat/announcement_delete");
const QString questionPath = QStringLiteral("chat/question_create");
const QString answerPath = QStringLiteral("chat/answer_create");

// "nickname", "uuid", "id" into "userName", "userID", "messageID".
QVariantMap author(const QJsonObject &data)
{
    QVariantMap map;
    if (data.contains(QLatin1String("nickname")))
        map[QStringLiteral("userName")] = data.value(QLatin1String("nickname")).toString();
    if (data.contains(QLatin1String("uuid")))
        map[QStringLiteral("userID")] = data.value(QLatin1String("uuid")).toString();
    // Read as a double because a millisecond id such as 1700000000000 does not fit an int; whole
    // numbers up to 2^53 stay exact. An "id" that is no number gives 0.
    if (data.contains(QLatin1String("id")))
        map[QStringLiteral("messageID")] = qint64(data.value(QLatin1String("id")).toDouble());
    return map;
}

HxMessageContent contentOf(const QJsonObject &data, HxMessageContent::Kind kind)
{
    // A "content" that is no array reads as an empty array, so fromJson() is still called.
    return HxMessageContent::fromJson(data.value(QLatin1String("content")).toArray(), kind);
}

} // namespace

void HxSendCreateAnnouncementMessage::send(HxSendMessageManager *manager)
{
    QJsonArray content;
    if (!contentArray(manager->messageBody(), &content))
        return;
    watchReply(HxWebService::instance()->httpPost(QStringLiteral("api/v1/announce"),
                                                  QJsonObject {{QStringLiteral("content"), content}}),
               QStringLiteral("httpPost api/v1/announce failed:"));
}

QVariantMap HxSendCreateAnnouncementMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, announcePath, &ok);
    if (!ok)
        return {};
    QVariantMap map = author(data);
    if (data.contains(QLatin1String("time")))
        map[QStringLiteral("time")]
            = HxSendBoardMessage::timeOfDay(data.value(QLatin1String("time")).toString());
    // Without content the map ends with the author and time keys: it gets no "userType" and no
    // "messageBody", and the kernel is not called.
    if (!data.contains(QLatin1String("content")))
        return map;
    const HxMessageContent content = contentOf(data, HxMessageContent::Announcement);
    map[QStringLiteral("isSpecialMessage")] = 0;
    map[QStringLiteral("userType")] = QStringLiteral("announcement");
    map[QStringLiteral("messageBody")] = content.body;
    // When the manager's kernel is gone or replaced, the map is still complete and only the
    // pictures are not passed on. Parsing the same announcement twice passes them on twice.
    if (HxChatKernel *kernel = manager->kernel())
        kernel->insertAnnouncementImage(content.pictures);
    return map;
}

void HxSendDeleteAnnouncementMessage::send(HxSendMessageManager *manager)
{
    // The id is part of the URL as decimal text: 42 gives "api/v1/announce/42".
    watchReply(HxWebService::instance()->httpDelete(QStringLiteral("api/v1/announce/")
                                                    + QString::number(manager->destMessageID())),
               QStringLiteral("httpDelete api/v1/announce failed:"));
}

QVariantMap HxSendDeleteAnnouncementMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, unannouncePath, &ok);
    QVariantMap map;
    if (ok && data.contains(QLatin1String("id")))
        map[QStringLiteral("messageID")] = qint64(data.value(QLatin1String("id")).toDouble());
    return map;
}

void HxSendQuestionMessage::send(HxSendMessageManager *manager)
{
    QJsonArray content;
    if (!contentArray(manager->messageBody(), &content))
        return;
    // Null here costs only the time, which is then sent empty. The name, the user id and the room
    // come from the manager's own getters, which ask the current kernel.
    HxChatKernel *kernel = manager->kernel();
    publish(QStringLiteral("chat_") + manager->roomID(), questionPath,
            QJsonObject {{QStringLiteral("nickname"), manager->userName()},
                         {QStringLiteral("uuid"), manager->userID()},
                         {QStringLiteral("id"), double(QDateTime::currentMSecsSinceEpoch())},
                         {QStringLiteral("time"), kernel ? kernel->messageTime() : QString()},
                         {QStringLiteral("content"), content}});
}

QVariantMap HxSendQuestionMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, questionPath, &ok);
    if (!ok)
        return {};
    QVariantMap map = author(data);
    // The unanswered mark comes with the time: a question without "time" gets neither key.
    if (data.contains(QLatin1String("time"))) {
        map[QStringLiteral("time")] = data.value(QLatin1String("time")).toString();
        map[QStringLiteral("isAnswered")] = 0;
    }
    // Number 3 and the body "Why?" give "3. Why?". takeQuestionNumber() is called at each parse
    // with content, so a question should be parsed once.
    if (data.contains(QLatin1String("content")))
        map[QStringLiteral("messageBody")] = QString::number(takeQuestionNumber()) + QStringLiteral(". ")
            + contentOf(data, HxMessageContent::Question).body;
    return map;
}

void HxSendAnswerMessage::send(HxSendMessageManager *manager)
{
    QJsonArray content;
    if (!contentArray(manager->messageBody(), &content))
        return;
    // Here "id" is the question being answered. In the broadcast that number comes back as
    // "question_id", while "id" is what author() stores as the messageID; likewise "private" goes
    // out and "status" comes back.
    const QJsonObject body {{QStringLiteral("id"), double(manager->destMessageID())},
                            {QStringLiteral("private"), manager->isPrivateAnswered()},
                            {QStringLiteral("answer"), content}};
    watchReply(HxWebService::instance()->httpPost(QStringLiteral("api/v1/answer"), body),
               QStringLiteral("httpPost api/v1/answer failed:"));
}

QVariantMap HxSendAnswerMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, answerPath, &ok);
    if (!ok)
        return {};
    QVariantMap map = author(data);
    if (data.contains(QLatin1String("question_id")))
        map[QStringLiteral("destMessageID")] = qint64(data.value(QLatin1String("question_id")).toDouble());
    // Taken as received, unlike an announcement's time, which goes through timeOfDay().
    if (data.contains(QLatin1String("time")))
        map[QStringLiteral("time")] = data.value(QLatin1String("time")).toString();
    if (data.contains(QLatin1String("status")))
        map[QStringLiteral("isPrivateAnswered")] = data.value(QLatin1String("status")).toInt();
    if (data.contains(QLatin1String("content")))
        map[QStringLiteral("messageBody")] = contentOf(data, HxMessageContent::Answer).body;
    return map;
}
