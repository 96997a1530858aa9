/*
 * Makes the lucky draw's C++ types and its QML window available to pages under one module, version
 * 1.0. The QML engine calls registerTypes() with the module's uri when it loads the plugin. Pages
 * then create the web handler and the listeners themselves, while the kernel is made by a callback
 * when an engine first uses the singleton, and thereby becomes the current one.
 */
#include "hxcancelmessageinterface.h"
#include "hxendmessageinterface.h"
#include "hxhttphandler.h"
#include "hxkernel.h"
#include "hxlogdata.h"
#include "hxlogdatahandler.h"
#include "hxlogdatahandlerlist.h"
#include "hxstartmessageinterface.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

// Declared ahead because the private class points back to the plugin, which in turn creates the
// private class.
class HxQuickLuckyDrawPlugin;

class HxQuickLuckyDrawPluginPrivate
{
public:
    explicit HxQuickLuckyDrawPluginPrivate(HxQuickLuckyDrawPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickLuckyDrawPlugin *const q_ptr;
};

// The module "HxQuick.LuckyDraw": the window, the web handler, the three
// listeners, the winner lists and the per-engine kernel.
class HxQuickLuckyDrawPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickLuckyDrawPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickLuckyDrawPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/LuckyDraw/1.0/qml/HxLuckyDraw.qml")), uri, 1, 0,
                        "HxLuckyDraw");
        qmlRegisterType<HxHttpHandler>(uri, 1, 0, "HxHttpHandler");
        qmlRegisterType<HxStartMessageInterface>(uri, 1, 0, "HxStartMessageInterface");
        qmlRegisterType<HxEndMessageInterface>(uri, 1, 0, "HxEndMessageInterface");
        qmlRegisterType<HxCancelMessageInterface>(uri, 1, 0, "HxCancelMessageInterface");
        // QML can name this type but not create it; the items come from HxLogDataHandler::fill().
        qmlRegisterUncreatableType<HxLogData>(uri, 1, 0, "HxLogData", QStringLiteral("Internal Element."));
        qmlRegisterType<HxLogDataHandler>(uri, 1, 0, "HxLogDataHandler");
        qmlRegisterType<HxLogDataHandlerList>(uri, 1, 0, "HxLogDataHandlerList");
        // From C++ on purpose: see HxKernel.
        qmlRegisterSingletonType<HxKernel>(
            uri, 1, 0, "HxKernel", [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxKernel; });
    }

private:
    QScopedPointer<HxQuickLuckyDrawPluginPrivate> d_ptr;
};

#include "hxquickluckydrawplugin.moc"
