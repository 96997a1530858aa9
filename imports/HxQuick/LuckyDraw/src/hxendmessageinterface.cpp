/*
 * Turns the draw-end message into the current kernel's list of winners, renaming the server's keys
 * to those the winner lists read, and then signals the end. The list is replaced and not added to,
 * so several listeners that hear the same message leave one copy of the winners.
 */
#include "hxendmessageinterface.h"

#include "hxkernel.h"
#include "hxlogdatahandler.h"

#include <QDebug>
#include <QJsonArray>

HxEndMessageInterface::HxEndMessageInterface(QObject *parent)
    : HxClassroomListener(QStringLiteral("live/lottery_end"), parent)
{
}

void HxEndMessageInterface::handleMessage(const QJsonObject &data)
{
    QVariantList winners;
    // A missing or non-array value gives an empty array, which still empties the kernel's list.
    const QJsonArray list = data.value(QLatin1String("winners")).toArray();
    for (const QJsonValue &element : list) {
        // Each winner afresh: a missing key is empty, not the one before's.
        const QJsonObject object = element.toObject();
        QVariantMap winner;
        if (object.contains(QLatin1String("nickname")))
            winner.insert(QStringLiteral("userName"), object.value(QLatin1String("nickname")).toVariant());
        if (object.contains(QLatin1String("uuid")))
            winner.insert(QStringLiteral("userID"), object.value(QLatin1String("uuid")).toVariant());
        winners << winner;
    }
    if (HxKernel *kernel = HxKernel::current()) {
        kernel->logDataHandler()->clear();
        kernel->logDataHandler()->fill(winners);
    } else {
        qDebug() << "live/lottery_end: no lucky draw kernel to hold the winners";
    }
    // Emitted after the refill, so a directly connected slot finds the new winners; without a
    // kernel it is emitted too.
    Q_EMIT endSuccessed();
}
