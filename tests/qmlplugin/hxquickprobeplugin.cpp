/*
 * A small QML plugin that registers one type made in C++ and one written in QML, both as version
 * 1.0 under the uri the engine passes in.
 */
#include <QObject>
#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxProbeBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString greeting READ greeting CONSTANT)
public:
    QString greeting() const { return QStringLiteral("probe"); }
};

class HxQuickProbePlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)
public:
    void registerTypes(const char *uri) override
    {
        qmlRegisterType<HxProbeBackend>(uri, 1, 0, "ProbeBackend");
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/Probe/1.0/qml/ProbeView.qml")), uri, 1, 0, "ProbeView");
    }
};

#include "hxquickprobeplugin.moc"
