/*
 * Puts a time tip before a board message that follows a pause, and reads the message times it
 * needs for that. append() asks secondsOf() for seconds and clock text, compares the seconds with
 * the previous readable time, and passes the tip and then the message to the handler. secondsOf()
 * has a quick arithmetic path that reuses one hour's offset from UTC and a slower one through
 * QDateTime; both must give the same result.
 */
#include "hxboardreceiver.h"

#include "hxdiscusslistviewhandler.h"

#include <QDateTime>

namespace {

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
qint64 daysFromCivil(int y, int m, int d)
{
    // The year is counted from March, so the leap day falls at its end. For 1970-01-01: y 1969,
    // era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The fields of "yyyy-MM-dd hh:mm:ss" exactly, digits where digits belong.
bool fixedFields(const QString &time, int field[6])
{
    if (time.size() != 19 || time.at(4) != QLatin1Char('-') || time.at(7) != QLatin1Char('-')
        || time.at(10) != QLatin1Char(' ') || time.at(13) != QLatin1Char(':') || time.at(16) != QLatin1Char(':'))
        return false;
    static const int starts[6] = {0, 5, 8, 11, 14, 17};
    for (int i = 0; i < 6; ++i) {
        int value = 0;
        for (int k = starts[i]; k < (i == 0 ? 4 : starts[i] + 2); ++k) {
            const QChar c = time.at(k);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        field[i] = value;
    }
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = field[0], mo = field[1], d = field[2];
    if (y < 1 || mo < 1 || mo > 12 || d < 1)
        return false;
    if (d > monthDays[mo - 1] + (mo == 2 && isLeap(y) ? 1 : 0))
        return false;
    // A second of 60 is refused here, which sends the text to QDateTime in secondsOf() instead of
    // failing at once.
    return field[3] <= 23 && field[4] <= 59 && field[5] <= 59;
}

} // namespace

bool HxBoardReceiver::secondsOf(const QString &time, qint64 *seconds, QString *clock)
{
    *seconds = 0;
    int f[6];
    if (fixedFields(time, f)) {
        const qint64 hour = daysFromCivil(f[0], f[1], f[2]) * 86400 + f[3] * 3600;
        if (hour != m_offsetHour) {
            // The offset at the hour's start and at its end: where they
            // differ the hour holds a change of the offset, and only
            // QDateTime knows which of its times exist.
            const QDate date(f[0], f[1], f[2]);
            const QDateTime start(date, QTime(f[3], 0, 0), Qt::LocalTime);
            const QDateTime end(date, QTime(f[3], 59, 59), Qt::LocalTime);
            if (start.isValid() && end.isValid() && start.offsetFromUtc() == end.offsetFromUtc()) {
                m_offsetHour = hour;
                m_offset = start.offsetFromUtc();
            } else {
                // Every hour value is a multiple of 3600, so -1 matches none, and this time goes
                // on to QDateTime.
                m_offsetHour = -1;
            }
        }
        // With an offset of 28800, 1970-01-01 08:05:30 gives 28800 + 300 + 30 - 28800 = 330.
        if (hour == m_offsetHour) {
            *seconds = hour + f[4] * 60 + f[5] - m_offset;
            if (clock)
                *clock = time.mid(11, 5);
            return true;
        }
    }
    const QDateTime at = QDateTime::fromString(time, timeFormat);
    if (!at.isValid())
        return false;
    *seconds = at.toSecsSinceEpoch();
    if (clock)
        *clock = at.toString(QStringLiteral("hh:mm"));
    return true;
}

void HxBoardReceiver::append(HxDiscussListViewHandler *handler, bool isFromDiscussBoard, const QString &time,
                             const QVariantMap &map)
{
    qint64 t = 0;
    QString clock;
    // A time that cannot be read neither adds a tip nor moves the clock.
    if (secondsOf(time, &t, &clock)) {
        // The pause is measured from the previous message, not from the last tip: 10:00:00 then
        // 10:05:00 gives a tip "10:05", while 10:04:59 gives none.
        if (m_lastMessageTime != 0 && t - m_lastMessageTime >= 300) {
            // The tip uses the same slot as a message, so the handler also counts and caches it as
            // a row.
            handler->slotAppendData(
                isFromDiscussBoard,
                QVariantMap {{QStringLiteral("userName"), QString()},
                             {QStringLiteral("userID"), QString()},
                             {QStringLiteral("messageID"), 0},
                             {QStringLiteral("userType"), QString()},
                             {QStringLiteral("time"), QString()},
                             {QStringLiteral("isSpecialMessage"), 1},
                                          {QStringLiteral("messageBody"), clock}});
        }
        m_lastMessageTime = t;
    }
    handler->slotAppendData(isFromDiscussBoard, map);
}
