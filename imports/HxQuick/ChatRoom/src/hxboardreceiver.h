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

private:
    // Seconds since the epoch of the last accepted message; 0 before the first.
    qint64 m_lastMessageTime = 0;
};
