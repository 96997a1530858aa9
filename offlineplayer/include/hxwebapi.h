#pragma once

#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QScopedPointer>

class QNetworkReply;
class HxWebApiPrivate;

// The one way the player's ticket-bearing calls reach the web API and the
// learning-record service. One per process, owned by the application object.
//
// post() stamps the request with the ticket and one millisecond time, both as
// headers ("mivon-ticket", "mivon-dateTime") and as body members of the same
// names, and hands the reply to the caller, who owns its handling and its
// deletion. Without a ticket nothing is sent and post() returns null.
class HxWebApi : public QObject
{
    Q_OBJECT

public:
    explicit HxWebApi(QObject *parent = nullptr);
    ~HxWebApi() override;

    // Null before the entry point (or a test) created it.
    static HxWebApi *instance();

    void setTicket(const QString &ticket);
    QString ticket() const;

    // `finishedMember` and `errorMember` are SLOT() strings; the error member
    // may be null.
    QNetworkReply *post(QNetworkRequest request, QJsonObject body, QObject *receiver,
                        const char *finishedMember, const char *errorMember);

private:
    QScopedPointer<HxWebApiPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxWebApi)
};
