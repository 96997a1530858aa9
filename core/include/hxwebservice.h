#pragma once

#include "mivonlivecore_export.h"

#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>
#include <QVariantHash>

#include <memory>

class HxWebReply;
class HxWebServicePrivate;
class QNetworkAccessManager;

// The one web API client of a process. Requests go to the base URL that the
// environment variable HX_WEB_BASE_URL gives when the service is made (an
// http or https URL; a trailing slash is ignored), with the client's trace
// headers and "Authorization: Bearer <access token>". Each request returns a
// self-deleting HxWebReply, or null when no valid URL could be built.
//
// signIn() posts the teacher's credentials and reports signInFinished(code,
// text): 200 with the server's message (the access token is then kept), the
// server's code and message, 900 with the network error text, or 800 with
// "The replied data is invalid." for a body that is not a JSON object. When
// the network failed, 900 is the last report.
class MIVONLIVECORE_EXPORT HxWebService : public QObject
{
    Q_OBJECT

public:
    // Made on first use, owned by the application object, which must exist.
    static HxWebService *instance();
    ~HxWebService() override;

    // Query keys and values are percent-encoded, so a value may hold any
    // text ("&", "=", "#" included).
    HxWebReply *httpGet(const QString &path, const QVariantHash &query = QVariantHash());
    HxWebReply *httpDelete(const QString &path, const QVariantHash &query = QVariantHash());
    HxWebReply *httpPost(const QString &path, const QJsonObject &body);
    HxWebReply *httpPut(const QString &path, const QJsonObject &body);
    // Each value is sent as its text; a value without one sends nothing.
    HxWebReply *httpPost(const QString &path, const QVariantHash &body);
    HxWebReply *httpPut(const QString &path, const QVariantHash &body);

    QString accessToken() const;
    void setAccessToken(const QString &token);
    // A fresh "{...}" UUID until set; sent as "uuid" at sign-in.
    QString userid() const;
    void setUserid(const QString &id);

    // The hardware address of the first physical interface that is up, as
    // "AA:BB:CC:DD:EE:FF", or empty.
    static QString macAddress();
    // For requests outside the envelope; the caller owns the replies it makes.
    QNetworkAccessManager *manager() const;

    Q_INVOKABLE void signIn(const QString &username, const QString &password);

Q_SIGNALS:
    void useridChanged();
    void accessTokenChanged();
    void signInFinished(int statusCode, const QString &errorString);

private Q_SLOTS:
    void signInError();

private:
    explicit HxWebService(QObject *parent);

    Q_DECLARE_PRIVATE(HxWebService)
    QScopedPointer<HxWebServicePrivate> d_ptr;
};
