/*
 * Makes the module's types known to a QML engine. The engine calls registerTypes with the uri of
 * the import, and the types are registered under that uri, so the module's name is not written
 * here. One type comes from a QML file in the resources, the others from C++ classes.
 */
#include "hxabstractfiledialog.h"
#include "hxamplifier.h"
#include "hxbackground.h"
#include "hxcapturer.h"
#include "hxdrawboard.h"
#include "hxscreenshotglobal.h"
#include "hxsizer.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxQuickScreenshotPlugin;

class HxQuickScreenshotPluginPrivate
{
public:
    explicit HxQuickScreenshotPluginPrivate(HxQuickScreenshotPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickScreenshotPlugin *const q_ptr;
};

// The module "HxQuick.Screenshot": the screenshot window, the platform's
// file dialogs, and the capture surface's items with the annotation board.
class HxQuickScreenshotPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickScreenshotPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickScreenshotPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        // The items pass the picture inside a QVariant, so its type is registered before any of
        // them can be created.
        HxScreenshotGlobal::registerPictureType();
        // The window has no C++ class: the name stands for this QML file, read from the resources.
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/Screenshot/1.0/qml/HxScreenshot.qml")), uri, 1, 0,
                        "HxScreenshot");
        hxRegisterFileDialogs(uri);
        qmlRegisterType<HxSizer>(uri, 1, 0, "HxSizer");
        qmlRegisterType<HxAmplifier>(uri, 1, 0, "HxAmplifier");
        qmlRegisterType<HxCapturer>(uri, 1, 0, "HxCapturer");
        qmlRegisterType<HxDrawBoard>(uri, 1, 0, "HxDrawBoard");
        qmlRegisterType<HxBackground>(uri, 1, 0, "HxBackground");
    }

private:
    QScopedPointer<HxQuickScreenshotPluginPrivate> d_ptr;
};

#include "hxquickscreenshotplugin.moc"
