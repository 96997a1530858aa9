#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QScopedPointer>
#include <QVariantList>

class HxHttpHandlerPrivate;

// The lucky draw's five web requests. The start, end and cancel of a draw
// are confirmed by "live/lottery_start", "live/lottery_end" and
// "live/lottery_cancel"; their replies only report failures.
class HxHttpHandler : public QObject
{
    Q_OBJECT

public:
    explicit HxHttpHandler(QObject *parent = nullptr);
    ~HxHttpHandler() override;

    // POST "api/v1/lottery_start" with the students that can win.
    Q_INVOKABLE void startLuckyDraw(const QVariantList &studentList);
    // POST "api/v1/lottery_end" with the winners drawn.
    Q_INVOKABLE void endLuckyDraw(const QVariantList &winnerList);
    // POST "api/v1/lottery_cancel": the draw left open that the latest state
    // answer showed, as its round (the number of draws held) says.
    Q_INVOKABLE void cancelLuckyDraw();
    // GET "api/v1/lottery": is a draw still open, and how many were held?
    Q_INVOKABLE void getLuckyDraw();
    // GET "api/v1/lottery_list": the room's history, into the kernel.
    Q_INVOKABLE void getLogData();

    // The history's records grouped into rounds: every round number above 0
    // that occurs, ascending, each with its records newest first.
    static QList<QVariantList> historyRounds(const QJsonArray &records);

    // A "live/lottery_cancel" that confirms the cancel this handler asked for
    // and has not yet heard: true once, and only when the message names no
    // other round than the one cancelled. Anyone in the room can publish on
    // the path, and the confirmation of an earlier page's cancel may come
    // late; neither is this handler's.
    bool takeCancelConfirmation(const QJsonObject &data);

    // What the two queries do with their replies; public for the fuzz target.
    void handleLuckyDrawReply(int statusCode, const QJsonValue &data);
    void handleLogDataReply(int statusCode, const QJsonValue &data);

Q_SIGNALS:
    void failed();
    void getLuckyDrawSuccessed(bool isEnd, int round);
    void getLogDataSuccessed();

private:
    Q_DECLARE_PRIVATE(HxHttpHandler)
    QScopedPointer<HxHttpHandlerPrivate> d_ptr;
};
