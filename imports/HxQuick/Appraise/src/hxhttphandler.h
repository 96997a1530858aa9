#pragma once

#include <QJsonValue>
#include <QObject>
#include <QScopedPointer>

class HxHttpHandlerPrivate;

// The appraise tool's two web requests, both GETs. The start itself is
// confirmed to the room by "live/appraise_start"; the reply only says
// whether the server took the request.
class HxHttpHandler : public QObject
{
    Q_OBJECT

public:
    explicit HxHttpHandler(QObject *parent = nullptr);
    ~HxHttpHandler() override;

    // GET "api/v1/appraise_start".
    Q_INVOKABLE void startAppraise();
    // GET "api/v1/appraise_last".
    Q_INVOKABLE void getLastAppraiseTime();

    // What the two requests do with their replies; public for the fuzz target.
    void handleLastAppraiseTimeReply(int statusCode, const QJsonValue &data);
    void handleStartAppraiseReply(int statusCode);

Q_SIGNALS:
    // The start time of the last rating round, empty when there was none.
    void getLastAppraiseTimeResult(const QString &result);
    void startAppraiseResult(bool result);

private:
    Q_DECLARE_PRIVATE(HxHttpHandler)
    QScopedPointer<HxHttpHandlerPrivate> d_ptr;
};
