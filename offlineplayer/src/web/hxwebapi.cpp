/*
 * Sends JSON POST requests that carry the current ticket and a timestamp, and connects each reply
 * to the caller's slots. setTicket() has to come first, since post() sends nothing while the
 * ticket is empty. The most recently constructed object is the one instance() returns.
 */
#include "hxwebapi.h"

#include "hxplayerconfig.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcWebApi, "Hx.WebApi")

namespace {
HxWebApi *g_webApi = nullptr;
}

class HxWebApiPrivate
{
public:
    QString ticket;
    QNetworkAccessManager *network = nullptr;
};

HxWebApi::HxWebApi(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxWebApiPrivate)
{
    Q_D(HxWebApi);
    HxPlayerConfig::installCaCertificates();
    d->network = new QNetworkAccessManager(this);
    g_webApi = this;
}

HxWebApi::~HxWebApi()
{
    // A newer object may have taken over the pointer, which then has to stay.
    if (g_webApi == this)
        g_webApi = nullptr;
}

HxWebApi *HxWebApi::instance()
{
    return g_webApi;
}

void HxWebApi::setTicket(const QString &ticket)
{
    Q_D(HxWebApi);
    d->ticket = ticket;
}

QString HxWebApi::ticket() const
{
    Q_D(const HxWebApi);
    return d->ticket;
}

QNetworkReply *HxWebApi::post(QNetworkRequest request, QJsonObject body, QObject *receiver,
                              const char *finishedMember, const char *errorMember)
{
    Q_D(HxWebApi);
    if (d->ticket.isEmpty() || !receiver || !finishedMember)
        return nullptr;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Taken once, so that header and body carry the same time.
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    request.setRawHeader("mivon-dateTime", now.toLatin1());
    request.setRawHeader("mivon-ticket", d->ticket.toLatin1());
    body.insert(QStringLiteral("mivon-dateTime"), now);
    body.insert(QStringLiteral("mivon-ticket"), d->ticket);
    QNetworkReply *reply = d->network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The query and user info are kept out of the log.
    qCDebug(lcWebApi) << "POST" << request.url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    connect(reply, SIGNAL(finished()), receiver, finishedMember);
    // A failed request normally emits finished() as well, so a receiver with both members is
    // called twice.
    if (errorMember)
        connect(reply, SIGNAL(error(QNetworkReply::NetworkError)), receiver, errorMember);
    return reply;
}
