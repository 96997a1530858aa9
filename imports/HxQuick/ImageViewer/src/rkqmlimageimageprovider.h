#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QQuickTextureFactory>

// "image://RkQmlImage/<source>": the source is a "file:" URL, a "qrc:/" URL
// or a ":/" resource path. Pictures decoded at start are served from memory,
// cached ones from their .rkic file, the rest from the source, which is then
// cached when it was slow to load.
class RkQmlImageImageProvider : public QQuickImageProvider
{
public:
    RkQmlImageImageProvider();

    QQuickTextureFactory *requestTexture(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// Serves one request in its constructor; a null picture when there is
// nothing to show.
class RkQmlImageTextureFactory : public QQuickTextureFactory
{
public:
    explicit RkQmlImageTextureFactory(const QString &id);

    QSGTexture *createTexture(QQuickWindow *window) const override;
    QSize textureSize() const override;
    int textureByteCount() const override;
    QImage image() const override;

    // The local source path of an id, or empty (logged).
    static QString sourcePath(const QString &id);
    // The "@<ratio>x" sibling when the ratio is not 1 and it exists.
    static QString scaledSibling(const QString &path, double ratio);

private:
    void serve(const QString &source);
    bool serveCached(const QString &cacheFile);

    const QString m_id;
    QImage m_image;
};
