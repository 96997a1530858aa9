/*
 * Makes the tool's types available to QML when the engine loads the plugin. The window comes from
 * a QML file in the resources, the other two from C++ classes, and QML creates the instances of
 * all three.
 */
#include "hxhttphandler.h"
#include "hxstartmessageinterface.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxQuickAppraisePlugin;

class HxQuickAppraisePluginPrivate
{
public:
    explicit HxQuickAppraisePluginPrivate(HxQuickAppraisePlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickAppraisePlugin *const q_ptr;
};

// The module "HxQuick.Appraise": the window, its web handler and the start
// message's listener.
class HxQuickAppraisePlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickAppraisePlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickAppraisePluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        // The path holds the module's version and must match the place of the file in the
        // resources; a mismatch shows only when the type is used.
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/Appraise/1.0/qml/HxAppraise.qml")), uri, 1, 0,
                        "HxAppraise");
        qmlRegisterType<HxHttpHandler>(uri, 1, 0, "HxHttpHandler");
        qmlRegisterType<HxStartMessageInterface>(uri, 1, 0, "HxStartMessageInterface");
    }

private:
    QScopedPointer<HxQuickAppraisePluginPrivate> d_ptr;
};

#include "hxquickappraiseplugin.moc"
