/*
 * Fills a QML module from whatever .qml files lie directly in the resource folder that
 * HX_STANDIN_MODULE selects at build time; subfolders are not searched.
 */
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlExtensionPlugin>
#include <QUrl>
#include <qqml.h>

// Registers every QML file of the module's resources under its base name.
class HxQuickStandinPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override
    {
        const QString folder = QStringLiteral(":/HxQuick/" HX_STANDIN_MODULE "/1.0/qml");
        QDirIterator files(folder, {QStringLiteral("*.qml")}, QDir::Files);
        while (files.hasNext()) {
            // The path starts with ":/", so "qrc" in front of it makes a "qrc:/..." URL.
            const QString path = files.next();
            const QByteArray name = QFileInfo(path).baseName().toLatin1();
            qmlRegisterType(QUrl(QLatin1String("qrc") + path), uri, 1, 0, name.constData());
        }
    }
};

#include "hxstandinplugin.moc"
