/*
 * Passes each message on to the list handler, putting a row with the clock time before it when the
 * gap to the previous readable time is long enough.
 */
#include "hxboardreceiver.h"

#include "hxdiscusslistviewhandler.h"

#include <QDateTime>

void HxBoardReceiver::append(HxDiscussListViewHandler *handler, bool isFromDiscussBoard, const QString &time,
                             const QVariantMap &map)
{
    const QDateTime at = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A time that cannot be read neither adds a tip nor moves the clock.
    if (at.isValid()) {
        const qint64 t = at.toSecsSinceEpoch();
        // Zero means no earlier message, so the first gets no tip. After 10:00:00, a message at
        // 10:05:00 (300 s) adds "10:05", one at 10:04:59 does not.
        if (m_lastMessageTime != 0 && t - m_lastMessageTime >= 300) {
            handler->slotAppendData(
                isFromDiscussBoard,
                QVariantMap {{QStringLiteral("userName"), QString()},
                             {QStringLiteral("userID"), QString()},
                             {QStringLiteral("messageID"), 0},
                             {QStringLiteral("userType"), QString()},
                             {QStringLiteral("time"), QString()},
                             {QStringLiteral("isSpecialMessage"), 1},
                             {QStringLiteral("messageBody"), at.toString(QStringLiteral("hh:mm"))}});
        }
        m_lastMessageTime = t;
    }
    handler->slotAppendData(isFromDiscussBoard, map);
}
