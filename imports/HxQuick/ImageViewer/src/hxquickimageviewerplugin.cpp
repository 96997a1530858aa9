#include "hximagehandler.h"
#include "rkqmlimagecache.h"
#include "rkqmlimagemanage.h"

#include <hxabstractfiledialog.h>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxQuickImageViewerPlugin;

class HxQuickImageViewerPluginPrivate
{
public:
    explicit HxQuickImageViewerPluginPrivate(HxQuickImageViewerPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickImageViewerPlugin *const q_ptr;
};

// The module "HxQuick.ImageViewer": the viewer window, the two native file
// dialogs and the chat-picture handler; per engine, the image cache with its
// own module "RkQmlImageManage" and the QML module "RkQmlImage".
class HxQuickImageViewerPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickImageViewerPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickImageViewerPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/ImageViewer/1.0/qml/HxImageViewer.qml")), uri, 1, 0,
                        "HxImageViewer");
        hxRegisterFileDialogs(uri);
        qmlRegisterType<HxImageHandler>(uri, 1, 0, "HxImageHandler");
    }

    void initializeEngine(QQmlEngine *engine, const char *uri) override
    {
        Q_UNUSED(uri)
        // Types are known to every engine of the process: once is enough.
        static const int manageType
            = qmlRegisterType<RkQmlImageManage>("RkQmlImageManage", 1, 0, "RkQmlImageManage");
        Q_UNUSED(manageType)
        RkQmlImageCache::setUp(engine);
    }

private:
    QScopedPointer<HxQuickImageViewerPluginPrivate> d_ptr;
};

#include "hxquickimageviewerplugin.moc"
