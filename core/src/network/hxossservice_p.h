/*
 * Holds the settings that new replies copy and owns the network manager they send through, so the
 * manager has to outlive every reply still in flight.
 */
#pragma once

#include "hxossservice.h"

#include <QNetworkAccessManager>

class HxOssServicePrivate
{
    Q_DECLARE_PUBLIC(HxOssService)

public:
    explicit HxOssServicePrivate(HxOssService *q);

    HxOssReply *createReply(const QString &filePath, const QString &objectName);
    QString joinedObjectUrl(const QStringList &parts) const;

    HxOssService *const q_ptr;
    QString endPoint;
    QString accessId;
    QString bucketName;
    QString accessSecret;
    QString domainName;
    std::unique_ptr<QNetworkAccessManager> manager;
};
