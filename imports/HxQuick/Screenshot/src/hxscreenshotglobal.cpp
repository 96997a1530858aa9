/*
 * Helpers for going from item coordinates to the picture's device pixels, and from file URLs to
 * paths.
 */
#include "hxscreenshotglobal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <cmath>

namespace HxScreenshotGlobal {

void registerPictureType()
{
    qRegisterMetaType<HxPicture>("QSharedPointer<QPixmap>");
}

int devicePixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Rounded down but at least 1: 1.5 gives 1, 2.75 gives 2, and no screen gives 1.
    return screen ? qMax(1, int(std::floor(screen->devicePixelRatio()))) : 1;
}

QPixmap copyPart(const HxPicture &picture, const QRect &logical)
{
    if (!picture || picture->isNull() || logical.isEmpty())
        return {};
    const int dpr = devicePixelRatio();
    // At a ratio of 2, (10, 20) sized 30 x 40 is copied from (20, 40) sized 60 x 80.
    return picture->copy(logical.x() * dpr, logical.y() * dpr, logical.width() * dpr, logical.height() * dpr);
}

QString localFileName(const QString &fileName)
{
    if (fileName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(fileName).toLocalFile();
    return fileName;
}

} // namespace HxScreenshotGlobal
