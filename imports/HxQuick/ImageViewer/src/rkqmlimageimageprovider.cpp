/*
 * Turns an image id into a picture held in memory for the scene graph. All the work happens while
 * the factory is constructed: the id becomes a local path, the path may be swapped for a scaled
 * sibling, and serve() fills m_image from the preload, the cache file or the source. The remaining
 * methods only read m_image, which stays null when a step fails.
 */
#include "rkqmlimageimageprovider.h"

#include "rkiccodec.h"
#include "rkqmlimagecache.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcImageCache)

RkQmlImageImageProvider::RkQmlImageImageProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Texture)
{
}

// Both size arguments are ignored: the picture is delivered in its own size.
QQuickTextureFactory *RkQmlImageImageProvider::requestTexture(const QString &id, QSize *, const QSize &)
{
    return new RkQmlImageTextureFactory(id);
}

RkQmlImageTextureFactory::RkQmlImageTextureFactory(const QString &id)
    : m_id(id)
{
    QString source = sourcePath(id);
    if (source.isEmpty() || !QFileInfo::exists(source))
        return;
    source = scaledSibling(source, RkQmlImageCache::devicePixelRatio());
    serve(source);
}

QString RkQmlImageTextureFactory::sourcePath(const QString &id)
{
    if (id.isEmpty())
        return QString();
    QString path;
    if (id.startsWith(QLatin1String(":/"))) {
        path = id;
    } else if (id.startsWith(QLatin1String("qrc:/"))) {
        // Cuts the five characters "qrc:/", so "qrc:/img/a.png" becomes ":/img/a.png".
        path = QLatin1String(":/") + id.mid(5);
    } else if (id.startsWith(QLatin1String("file:/"))) {
        path = QUrl(id).toLocalFile();
    } else {
        qCDebug(lcImageCache) << "RkQmlImageTextureFactory: id error(1):" << id;
        return QString();
    }
    if (path.isEmpty())
        qCDebug(lcImageCache) << "RkQmlImageTextureFactory: id error(2):" << id;
    return path;
}

QString RkQmlImageTextureFactory::scaledSibling(const QString &path, double ratio)
{
    if (qAbs(ratio - 1.0) <= 0.1)
        return path;
    const QFileInfo info(path);
    const QString sibling = info.path() + QLatin1Char('/') + info.baseName() + QLatin1Char('@')
        + QString::number(ratio, 'g', 6) + QLatin1String("x.") + info.completeSuffix();
    return QFileInfo::exists(sibling) ? sibling : path;
}

void RkQmlImageTextureFactory::serve(const QString &source)
{
    const QString cacheFile = rkicFilePath(source);
    // Asked before the name is judged, because rkicFilePath() is empty both when the cache is off
    // and when the source is no file; only the first case may load directly.
    if (RkQmlImageCache::cacheFolder().isEmpty()) {
        // No cache: the source as it is.
        m_image = QImage(source);
        return;
    }
    // A folder passes the constructor's existence test and ends here with an empty name.
    if (cacheFile.size() < 3) {
        qCDebug(lcImageCache) << "RkQmlImageTextureFactory: rkicFilePath error:" << cacheFile;
        return;
    }
    if (serveCached(cacheFile)) {
        RkQmlImageCache::notePreloadCandidate(source);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    m_image = QImage(source);
    const qint64 elapsed = clock.elapsed();
    if (m_image.isNull()) {
        qCDebug(lcImageCache) << "RkQmlImageTextureFactory: load error:" << source;
        return;
    }
    // Small or quickly loaded pictures are not worth a file. The size must exceed 3600 bytes: 30 x
    // 30 pixels of ARGB32 are exactly 3600 and stay out, 31 x 30 are 3720 and may go in.
    if (RkQmlImageCache::isCacheWritable() && elapsed >= RkQmlImageCache::kMinCachedLoadMs
        && m_image.sizeInBytes() > RkQmlImageCache::kMinCachedBytes && rkic::isCacheable(m_image)) {
        RkQmlImageCache::queueWrite(cacheFile, m_image);
        RkQmlImageCache::notePreloadCandidate(source);
    }
}

// From the preload or from the cache file; false when neither gives a
// picture. A cache file that does not decode is removed and the source is
// loaded in its place.
bool RkQmlImageTextureFactory::serveCached(const QString &cacheFile)
{
    // A preload job that refused its file reports true with a null picture, so both are tested.
    // The file is then looked for again, as it may have been written anew since.
    if (RkQmlImageCache::preloaded(cacheFile, &m_image) && !m_image.isNull())
        return true;
    const QFileInfo info(cacheFile);
    if (!info.isFile() || info.size() < rkic::kHeaderSize)
        return false;
    bool removed = false;
    m_image = RkQmlImageCache::readCacheFile(cacheFile, &removed);
    if (!m_image.isNull())
        return true;
    qCDebug(lcImageCache).nospace().noquote()
        << "RkQmlImageTextureFactory: rkic error: " << m_id << ", remove: " << removed;
    return false;
}

QSGTexture *RkQmlImageTextureFactory::createTexture(QQuickWindow *window) const
{
    return window->createTextureFromImage(m_image);
}

QSize RkQmlImageTextureFactory::textureSize() const
{
    return m_image.size();
}

int RkQmlImageTextureFactory::textureByteCount() const
{
    return int(m_image.sizeInBytes());
}

QImage RkQmlImageTextureFactory::image() const
{
    return m_image;
}
