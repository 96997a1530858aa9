/*
 * Reads a picture file under a limit on its pixels, checked before anything is decoded.
 * hxReadPicture takes the size the header declares, passes it through hxBoundedPictureSize, and
 * decodes only if a valid size comes back, scaled down when that size is smaller.
 */
#include "hxpicturereader.h"

#include <QImageReader>

QSize hxBoundedPictureSize(const QSize &declared, const QSize &fitInto, qint64 maxPixels)
{
    // The limit holds for the declared size, not the scaled one. The product is taken in 64 bits,
    // so two large sides cannot overflow an int.
    if (declared.isEmpty() || qint64(declared.width()) * declared.height() > maxPixels)
        return QSize();
    if (!fitInto.isValid() || (declared.width() <= fitInto.width() && declared.height() <= fitInto.height()))
        return declared;
    // 4000x3000 into 800x800 gives 800x600. 10000x1 into 100x100 comes out as 100x0, which
    // expandedTo lifts to 100x1.
    return declared.scaled(fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize hxPictureFileSize(const QString &path)
{
    return QImageReader(path).size();
}

QImage hxReadPicture(const QString &path, const QSize &fitInto, qint64 maxPixels, QString *errorString)
{
    const auto fail = [errorString](const QString &why) {
        if (errorString)
            *errorString = why;
        return QImage();
    };
    QImageReader reader(path);
    const QSize declared = reader.size();
    if (!declared.isValid())
        return fail(QStringLiteral("no picture: %1").arg(reader.errorString()));
    const QSize size = hxBoundedPictureSize(declared, fitInto, maxPixels);
    if (!size.isValid()) {
        return fail(QStringLiteral("picture of %1x%2 pixels refused").arg(declared.width()).arg(
            declared.height()));
    }
    if (size != declared)
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    // A header that lied about its size decodes to what it really holds:
    // still nothing past the bound.
    if (image.size() != size && hxBoundedPictureSize(image.size(), fitInto, maxPixels) != image.size())
        return fail(QStringLiteral("picture does not match its header"));
    return image;
}
