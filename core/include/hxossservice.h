#pragma once

#include "mivonlivecore_export.h"

#include <QObject>
#include <QScopedPointer>

#include <memory>

class HxOssReply;
class HxOssServicePrivate;

// The process's client of the object storage (bucket and object names,
// requests signed with an access id and secret). Its users set the five
// settings from the service configuration before the first transfer; each
// transfer copies them when it is made.
//
// Requests for object names are signed. A full "http..." object name is
// fetched or sent as it stands, without the signature.
class MIVONLIVECORE_EXPORT HxOssService : public QObject
{
    Q_OBJECT

public:
    // Made on first use, owned by the application object, which must exist.
    static HxOssService *instance();
    ~HxOssService() override;

    QString endPoint() const;
    void setEndPoint(const QString &endPoint);
    QString accessId() const;
    void setAccessId(const QString &accessId);
    QString bucketName() const;
    void setBucketName(const QString &bucketName);
    QString accessSecret() const;
    void setAccessSecret(const QString &accessSecret);
    QString domainName() const;
    void setDomainName(const QString &domainName);

    // Connect to uploadFinished() of the reply.
    HxOssReply *uploadFile(const QString &filePath, const QString &objectName);
    // Connect to downloadFinished() of the reply.
    HxOssReply *downloadFile(const QString &objectName, const QString &filePath);

    // The public link https://<bucket>.<endpoint>/<name>. The forms with
    // several parts join them with "/" and clean the result as a path.
    QString objectUrl(const QString &name) const;
    QString objectUrl(const QString &a, const QString &b) const;
    QString objectUrl(const QString &a, const QString &b, const QString &c) const;
    QString objectUrl(const QString &a, const QString &b, const QString &c, const QString &d) const;
    QString objectUrl(const QString &a, const QString &b, const QString &c, const QString &d,
                      const QString &e) const;

private:
    explicit HxOssService(QObject *parent);

    Q_DECLARE_PRIVATE(HxOssService)
    QScopedPointer<HxOssServicePrivate> d_ptr;
};
