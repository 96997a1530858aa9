/*
 * Sends the draw's web requests and turns the replies to the two queries into signals and kernel
 * contents. The three announcing posts act only on failure, while the state and history queries
 * share one request builder each with the handle...Reply() methods. A small piece of state links
 * the calls: the state reply sets the round, cancelLuckyDraw() notes it, and
 * takeCancelConfirmation() compares a message with it. A state query therefore has to be answered
 * before a cancel for the right round to be noted.
 */
#include "hxhttphandler.h"

#include "hxkernel.h"
#include "hxlogdatahandlerlist.h"

#include <hxclassroomrequest.h>

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

// {"nickname", "uuid"} of each student or winner map, in the list's order.
QJsonArray persons(const QVariantList &list)
{
    QJsonArray result;
    for (const QVariant &element : list) {
        const QVariantMap map = element.toMap();
        // An element that is no map, or lacks a key, still gives an entry with empty texts, so the
        // result is as long as the list.
        result.append(QJsonObject {{"nickname", map.value(QStringLiteral("userName")).toString()},
                                   {"uuid", map.value(QStringLiteral("userID")).toString()}});
    }
    return result;
}

} // namespace

class HxHttpHandlerPrivate
{
public:
    explicit HxHttpHandlerPrivate(HxHttpHandler *q)
        : q_ptr(q)
    {
    }

    void post(const QString &path, const QJsonObject &body, bool logBody);
    HxClassroomRequest luckyDrawRequest();
    HxClassroomRequest logDataRequest();
    void emitFailed() { Q_EMIT q_ptr->failed(); }

    HxHttpHandler *const q_ptr;
    // The round of the latest state answer, and the one cancelled while its
    // confirmation is awaited (0: none).
    int stateRound = 0;
    int cancelledRound = 0;
    // Set by cancelLuckyDraw() and cleared by the first matching message, so one cancel is
    // confirmed at most once.
    bool cancelAwaited = false;
};

void HxHttpHandlerPrivate::post(const QString &path, const QJsonObject &body, bool logBody)
{
    if (logBody)
        qDebug().noquote() << QJsonDocument(body).toJson(QJsonDocument::Compact);
    HxClassroomRequest::post(path, body).send(q_ptr, [this] { emitFailed(); });
}

HxClassroomRequest HxHttpHandlerPrivate::luckyDrawRequest()
{
    HxHttpHandler *q = q_ptr;
    return HxClassroomRequest::get(QStringLiteral("api/v1/lottery"))
        .expect(HxClassroomRequest::Expect::Object, [this, q](const QJsonValue &data) {
            const QJsonObject object = data.toObject();
            // "active": an earlier draw is still open.
            const bool isEnd = object.value(QLatin1String("active")).toBool(false);
            // The value comes in two shapes: an array counts by its length, so two entries give 2,
            // while an object gives its own number, so {"round": 3} gives 3. Anything else leaves
            // 0.
            int round = 0;
            if (object.contains(QLatin1String("lottery"))) {
                const QJsonValue lottery = object.value(QLatin1String("lottery"));
                if (lottery.isArray())
                    round = lottery.toArray().size();
                else if (lottery.toObject().contains(QLatin1String("round")))
                    round = lottery.toObject().value(QLatin1String("round")).toInt();
            }
            // Stored before the signal, so a slot that calls cancelLuckyDraw() at once notes this
            // round and not the one before.
            stateRound = round;
            Q_EMIT q->getLuckyDrawSuccessed(isEnd, round);
        });
}

HxClassroomRequest HxHttpHandlerPrivate::logDataRequest()
{
    HxHttpHandler *q = q_ptr;
    return HxClassroomRequest::get(QStringLiteral("api/v1/lottery_list"))
        .expect(HxClassroomRequest::Expect::Array, [q](const QJsonValue &data) {
            const QList<QVariantList> rounds = HxHttpHandler::historyRounds(data.toArray());
            if (HxKernel *kernel = HxKernel::current()) {
                // fill() appends, so without the clear() a second query would show the history
                // twice.
                kernel->logDataHandlerList()->clear();
                kernel->logDataHandlerList()->fill(rounds);
            } else {
                qDebug() << "httpGet api/v1/lottery_list: no lucky draw kernel to hold the history";
            }
            Q_EMIT q->getLogDataSuccessed();
        });
}

HxHttpHandler::HxHttpHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHttpHandlerPrivate(this))
{
}

// Defined here, where HxHttpHandlerPrivate is complete, as QScopedPointer needs the full type to
// delete it.
HxHttpHandler::~HxHttpHandler() = default;

void HxHttpHandler::startLuckyDraw(const QVariantList &studentList)
{
    Q_D(HxHttpHandler);
    d->post(QStringLiteral("api/v1/lottery_start"),
            QJsonObject {{"is_start", 1}, {"people", persons(studentList)}}, true);
}

void HxHttpHandler::endLuckyDraw(const QVariantList &winnerList)
{
    Q_D(HxHttpHandler);
    d->post(QStringLiteral("api/v1/lottery_end"),
            QJsonObject {{"is_end", 1}, {"winners", persons(winnerList)}}, true);
}

void HxHttpHandler::cancelLuckyDraw()
{
    Q_D(HxHttpHandler);
    // A copy, so that a state answer arriving during the wait does not change the round the
    // confirmation is compared with.
    d->cancelledRound = d->stateRound;
    // Set before the post, so a confirmation that overtakes the web reply is still accepted.
    d->cancelAwaited = true;
    d->post(QStringLiteral("api/v1/lottery_cancel"), QJsonObject {{"is_cancel", 1}}, false);
}

bool HxHttpHandler::takeCancelConfirmation(const QJsonObject &data)
{
    Q_D(HxHttpHandler);
    if (!d->cancelAwaited)
        return false;
    const QJsonValue round = data.value(QLatin1String("round"));
    // A message without a round passes. A round that is no number, such as the text "3", becomes
    // -1 and so does not match a cancelled round 3. A mismatch leaves the wait open for the right
    // message.
    if (!round.isUndefined() && round.toInt(-1) != d->cancelledRound)
        return false;
    d->cancelAwaited = false;
    return true;
}

void HxHttpHandler::getLuckyDraw()
{
    Q_D(HxHttpHandler);
    d->luckyDrawRequest().send(this, [d] { d->emitFailed(); });
}

void HxHttpHandler::getLogData()
{
    Q_D(HxHttpHandler);
    d->logDataRequest().send(this, [d] { d->emitFailed(); });
}

void HxHttpHandler::handleLuckyDrawReply(int statusCode, const QJsonValue &data)
{
    Q_D(HxHttpHandler);
    d->luckyDrawRequest().handle(statusCode, data, [d] { d->emitFailed(); });
}

void HxHttpHandler::handleLogDataReply(int statusCode, const QJsonValue &data)
{
    Q_D(HxHttpHandler);
    d->logDataRequest().handle(statusCode, data, [d] { d->emitFailed(); });
}

// Rounds are taken as they occur, not counted up to the number of records:
// three one-winner rounds numbered 3 to 5 are three rounds, not one. Records
// without a round (round 0, or not objects) and negative rounds stay hidden.
QList<QVariantList> HxHttpHandler::historyRounds(const QJsonArray &records)
{
    // The map sorts by key, so values() gives the rounds ascending whatever the order of the
    // records.
    QMap<int, QVariantList> byRound;
    for (const QJsonValue &element : records) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        QVariantMap record;
        int round = 0;
        if (object.contains(QLatin1String("round"))) {
            record.insert(QStringLiteral("round"), object.value(QLatin1String("round")).toVariant());
            round = object.value(QLatin1String("round")).toInt();
        }
        if (object.contains(QLatin1String("nickname")))
            record.insert(QStringLiteral("userName"), object.value(QLatin1String("nickname")).toVariant());
        if (object.contains(QLatin1String("uuid")))
            record.insert(QStringLiteral("userID"), object.value(QLatin1String("uuid")).toVariant());
        // Prepending turns the order round: records a, then c of one round come out as c, a. A
        // round that is no whole number reads as 0 and is dropped here as well.
        if (round > 0)
            byRound[round].prepend(record);
    }
    return byRound.values();
}
