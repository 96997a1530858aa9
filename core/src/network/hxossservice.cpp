/*
 * Hands out one reply object per upload or download and builds the public addresses of stored
 * objects. The settings kept here are copied into each reply as it is created, and the transfer
 * then runs in the reply's private object over the network manager that all replies share.
 * Endpoint, bucket and credentials therefore have to be set before a transfer is requested.
 */
#include "hxossservice.h"
#include "hxossreply.h"
#include "hxossreply_p.h"
#include "hxossservice_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

HxOssServicePrivate::HxOssServicePrivate(HxOssService *q)
    : q_ptr(q)
    , manager(new QNetworkAccessManager)
{
}

// The settings are copied, so a setter called later changes only transfers created after it. The
// service is the parent, which is how its destructor finds replies still running.
HxOssReply *HxOssServicePrivate::createReply(const QString &filePath, const QString &objectName)
{
    Q_Q(HxOssService);
    auto *reply = new HxOssReply(q);
    HxOssReplyPrivate *r = HxOssReplyPrivate::get(reply);
    r->manager = manager.get();
    r->fileName = filePath;
    r->objectName = objectName;
    r->endPoint = endPoint;
    r->accessId = accessId;
    r->bucketName = bucketName;
    r->accessSecret = accessSecret;
    r->domainName = domainName;
    return reply;
}

// Joins first and cleans afterwards, so stray slashes between parts do no harm: "img/" and "x.png"
// give "img//x.png", which becomes "img/x.png". cleanPath() also resolves "." and "..".
QString HxOssServicePrivate::joinedObjectUrl(const QStringList &parts) const
{
    Q_Q(const HxOssService);
    return q->objectUrl(QDir::cleanPath(parts.join(QLatin1Char('/'))));
}

HxOssService::HxOssService(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOssServicePrivate(this))
{
}

HxOssService::~HxOssService()
{
    // Replies hold network replies of our manager: they go first.
    qDeleteAll(findChildren<HxOssReply *>(QString(), Qt::FindDirectChildrenOnly));
}

HxOssService *HxOssService::instance()
{
    // The application owns the service and deletes it on its own destruction; the QPointer then
    // turns null, so a later call builds a new service instead of returning a dangling pointer. An
    // application object must exist by then.
    static QPointer<HxOssService> service;
    if (!service) {
        QCoreApplication *app = QCoreApplication::instance();
        Q_CHECK_PTR(app);
        service = new HxOssService(app);
    }
    return service;
}

// Defines a plain getter and setter pair for one string in the private object; no signal tells of
// a change.
#define HX_OSS_SETTING(getter, setter, member)                                                               \
    QString HxOssService::getter() const                                                                     \
    {                                                                                                        \
        Q_D(const HxOssService);                                                                             \
        return d->member;                                                                                    \
    }                                                                                                        \
    void HxOssService::setter(const QString &value)                                                          \
    {                                                                                                        \
        Q_D(HxOssService);                                                                                   \
        if (d->member != value)                                                                              \
            d->member = value;                                                                               \
    }

HX_OSS_SETTING(endPoint, setEndPoint, endPoint)
HX_OSS_SETTING(accessId, setAccessId, accessId)
HX_OSS_SETTING(bucketName, setBucketName, bucketName)
HX_OSS_SETTING(accessSecret, setAccessSecret, accessSecret)
HX_OSS_SETTING(domainName, setDomainName, domainName)

#undef HX_OSS_SETTING

HxOssReply *HxOssService::uploadFile(const QString &filePath, const QString &objectName)
{
    // The request starts before the caller holds the reply, which works because its outcome is
    // reported from the event loop. The reply deletes itself after uploadFinished, so the caller
    // must not keep a bare pointer beyond that signal.
    Q_D(HxOssService);
    HxOssReply *reply = d->createReply(filePath, objectName);
    HxOssReplyPrivate::get(reply)->startUpload();
    return reply;
}

// Takes the object name first and the local path second, the reverse of uploadFile(); both are
// plain strings, so the compiler won't notice a swap. The reply deletes itself after
// downloadFinished.
HxOssReply *HxOssService::downloadFile(const QString &objectName, const QString &filePath)
{
    Q_D(HxOssService);
    HxOssReply *reply = d->createReply(filePath, objectName);
    HxOssReplyPrivate::get(reply)->startDownload();
    return reply;
}

// Inserts a slash only where the name lacks one: "/x/y" and "x/y" give the same address. The name
// goes in as it is, without percent-encoding.
QString HxOssService::objectUrl(const QString &name) const
{
    Q_D(const HxOssService);
    const QString separator = name.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return QStringLiteral("https://") + d->bucketName + QLatin1Char('.') + d->endPoint + separator + name;
}

QString HxOssService::objectUrl(const QString &a, const QString &b) const
{
    Q_D(const HxOssService);
    return d->joinedObjectUrl({a, b});
}

QString HxOssService::objectUrl(const QString &a, const QString &b, const QString &c) const
{
    Q_D(const HxOssService);
    return d->joinedObjectUrl({a, b, c});
}

QString HxOssService::objectUrl(const QString &a, const QString &b, const QString &c, const QString &d) const
{
    // The parameter `d` takes the name that Q_D would declare, hence d_func() here and in the
    // overload below.
    return d_func()->joinedObjectUrl({a, b, c, d});
}

QString HxOssService::objectUrl(const QString &a, const QString &b, const QString &c, const QString &d,
                                const QString &e) const
{
    return d_func()->joinedObjectUrl({a, b, c, d, e});
}
