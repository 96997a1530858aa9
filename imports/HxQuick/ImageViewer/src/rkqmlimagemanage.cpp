#include "rkqmlimagemanage.h"

#include "rkqmlimagecache.h"
#include "rkqmlimageimageprovider.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcImageCache)

class RkQmlImageManagePrivate
{
public:
    QSharedPointer<RkQmlImagePreloadList> list = QSharedPointer<RkQmlImagePreloadList>::create();
};

RkQmlImageManage::RkQmlImageManage(QObject *parent)
    : QObject(parent)
    , d_ptr(new RkQmlImageManagePrivate)
{
    Q_D(RkQmlImageManage);
    RkQmlImageCache::setCurrentManager(this, d->list);
    QQmlEngine *engine = RkQmlImageCache::engine();
    if (!engine) {
        qCDebug(lcImageCache) << "RkQmlImageManage::RkQmlImageManage(): error";
        return;
    }
    // A second manager of the engine keeps the provider the first one made:
    // replacing it would delete it under a request in flight.
    if (!engine->imageProvider(QStringLiteral("RkQmlImage")))
        engine->addImageProvider(QStringLiteral("RkQmlImage"), new RkQmlImageImageProvider);
}

RkQmlImageManage::~RkQmlImageManage()
{
    Q_D(RkQmlImageManage);
    RkQmlImageCache::clearCurrentManager(this);
    QMutexLocker locker(&d->list->lock);
    RkQmlImageCache::writePreloadList(d->list->paths);
}

double RkQmlImageManage::devicePixelRatio() const
{
    return RkQmlImageCache::devicePixelRatio();
}

void RkQmlImageManage::setDevicePixelRatio(double ratio)
{
    // One value for the process; the signal stays silent, as every manager
    // would otherwise have to announce the others' changes.
    RkQmlImageCache::setDevicePixelRatio(ratio);
}
