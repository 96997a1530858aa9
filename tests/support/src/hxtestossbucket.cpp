/*
 * Plays an object storage bucket in memory: handle() turns one parsed HTTP request into a
 * response, and tests seed or inspect the stored objects through the other methods. A request is
 * sorted by its Host header first, then its signature is checked, and only then does it reach the
 * two maps of bodies and sizes. Both maps are keyed by object name, written together and guarded
 * by one mutex, so requests and test code may come from different threads.
 */
#include "hxtestossbucket.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

HxTestOssBucket::HxTestOssBucket(const QString &bucket, const QString &endpoint, const QString &accessId,
                                 const QString &secret, const QByteArrayList &otherHosts)
    : m_bucket(bucket)
    , m_endpoint(endpoint)
    , m_accessId(accessId)
    , m_secret(secret)
    , m_otherHosts(otherHosts)
{
}

HxTestHttpResponse HxTestOssBucket::handle(const HxTestHttpRequest &request)
{
    const QByteArray host = request.header("Host");
    const bool ownHost
        = host == (m_bucket + QLatin1Char('.') + m_endpoint).toUtf8() || m_otherHosts.contains(host);
    // Other hosts get their path echoed without a signature check, so the body "public /a.png"
    // tells a test that the request did not go to the bucket.
    if (!ownHost)
        return HxTestHttpResponse(200, "public " + request.path.toUtf8());
    if (!request.hasHeader("Authorization") || request.header("Authorization") != expectedSignature(request))
        return HxTestHttpResponse(403, "<Error><Code>SignatureDoesNotMatch</Code></Error>");
    const QString name = request.path.mid(1);
    QMutexLocker locker(&m_mutex);
    if (request.method == "PUT") {
        // The server's own digest of what came, whether it kept the body or not.
        if (request.header("Content-MD5") != request.bodyMd5.toBase64())
            return HxTestHttpResponse(400, "<Error><Code>InvalidDigest</Code></Error>");
        m_objects.insert(name, request.body);
        // Kept apart from the body because the body may have been dropped on arrival; HEAD and
        // size() then still report bodySize.
        m_sizes.insert(name, request.bodySize);
        return HxTestHttpResponse(200);
    }
    if (!m_objects.contains(name))
        return HxTestHttpResponse(404, "<Error><Code>NoSuchKey</Code></Error>");
    if (request.method == "HEAD")
        return HxTestHttpResponse(200).withHeader("Content-Length", QByteArray::number(m_sizes.value(name)));
    return HxTestHttpResponse(200, m_objects.value(name));
}

QByteArray HxTestOssBucket::expectedSignature(const HxTestHttpRequest &request) const
{
    // The resource line is bucket plus path: /a.txt in bucket b is signed as /b/a.txt.
    const QString stringToSign = QString::fromLatin1(request.method) + QLatin1Char('\n')
        + QString::fromUtf8(request.header("Content-MD5")) + QLatin1Char('\n')
        + QString::fromUtf8(request.header("Content-Type")) + QLatin1Char('\n')
        + QString::fromUtf8(request.header("Date")) + QLatin1Char('\n') + QLatin1Char('/') + m_bucket
        + request.path;
    return "OSS " + m_accessId.toUtf8() + ':'
        + QMessageAuthenticationCode::hash(stringToSign.toUtf8(), m_secret.toUtf8(), QCryptographicHash::Sha1)
              .toBase64();
}

void HxTestOssBucket::put(const QString &name, const QByteArray &data)
{
    QMutexLocker locker(&m_mutex);
    m_objects.insert(name, data);
    m_sizes.insert(name, data.size());
}

qint64 HxTestOssBucket::size(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    // -1 tells a missing object from an empty one, whose size is 0.
    return m_sizes.value(name, -1);
}

QByteArray HxTestOssBucket::object(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    return m_objects.value(name);
}

bool HxTestOssBucket::contains(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    return m_objects.contains(name);
}

QStringList HxTestOssBucket::names() const
{
    QMutexLocker locker(&m_mutex);
    return m_objects.keys();
}
