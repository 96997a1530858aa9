#pragma once

#include <QVariantMap>

class HxDiscussListViewHandler;

// What both boards do with an accepted message: a time tip when five
// minutes or more passed since the previous one, then the row.
class HxBoardReceiver
{
public:
    void append(HxDiscussListViewHandler *handler, bool isFromDiscussBoard, const QString &time,
                const QVariantMap &map);

    // The local time "yyyy-MM-dd hh:mm:ss" as seconds since the epoch, what
    // QDateTime::fromString(time, that format).toSecsSinceEpoch() gives;
    // false (and 0) where that is no valid time. The fixed form is read
    // directly with the offset from UTC of its hour kept: a local-time
    // QDateTime asks the C library, which reads the zone file again, for
    // every message. Other forms, and hours in which the offset changes,
    // go through QDateTime. `clock` (when given) gets its "hh:mm".
    bool secondsOf(const QString &time, qint64 *seconds, QString *clock = nullptr);

private:
    // Seconds since the epoch of the last accepted message; 0 before the first.
    qint64 m_lastMessageTime = 0;
    // The local hour (seconds of its start as if they were UTC) whose offset
    // from UTC is known, and that offset.
    qint64 m_offsetHour = -1;
    int m_offset = 0;
};
