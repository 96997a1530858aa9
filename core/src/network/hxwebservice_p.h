/*
 * Keeps the service's state and the steps its public methods share, from building a URL to reading
 * the sign-in answer.
 */
#pragma once

#include "hxwebreply.h"
#include "hxwebservice.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

class HxWebServicePrivate
{
    Q_DECLARE_PUBLIC(HxWebService)

public:
    explicit HxWebServicePrivate(HxWebService *q);

    QUrl createUrl(const QString &path, const QVariantHash &query) const;
    void setTraceInfo(QNetworkRequest &request) const;

    HxWebReply *send(HxWebReply::Method method, const QString &path, const QVariantHash &query,
                     const QJsonObject *body);
    void signInResult(QNetworkReply *reply);

    static QString baseUrlSetting();

    HxWebService *const q_ptr;
    QString baseUrl;
    QNetworkAccessManager *manager = nullptr;
    /* Set while a sign-in is running, which makes signIn() refuse another. As a QPointer it also
       turns null if the reply is deleted. */
    QPointer<QNetworkReply> signInReply;
    QString userid;
    QString accessToken;
};
