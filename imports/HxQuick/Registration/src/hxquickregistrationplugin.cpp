/*
 * Registers two types under the URI that the QML engine passes in, both as version 1.0: the C++
 * class HxRegistrationObj and the QML document HxRegistration. The private object holds no more
 * than a pointer back to the plugin.
 */
#include "hxregistrationobj.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxQuickRegistrationPlugin;

class HxQuickRegistrationPluginPrivate
{
public:
    explicit HxQuickRegistrationPluginPrivate(HxQuickRegistrationPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickRegistrationPlugin *const q_ptr;
};

// The module "HxQuick.Registration": the sign-in back-end, then its window.
class HxQuickRegistrationPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickRegistrationPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickRegistrationPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType<HxRegistrationObj>(uri, 1, 0, "HxRegistrationObj");
        // The qrc path must match the place of the document in the resources, so moving the QML
        // file means changing it here.
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/Registration/1.0/qml/HxRegistration.qml")), uri, 1,
                        0, "HxRegistration");
    }

private:
    QScopedPointer<HxQuickRegistrationPluginPrivate> d_ptr;
};

#include "hxquickregistrationplugin.moc"
