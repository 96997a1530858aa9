#include "hxtexteditorhelper.h"

#include <QQmlExtensionPlugin>
#include <QUrl>
#include <qqml.h>

class HxQuickTextEditorPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    void registerTypes(const char *uri) override
    {
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/TextEditor/1.0/qml/HxTextEditor.qml")), uri, 1, 0,
                        "HxTextEditor");
        qmlRegisterType<HxTextEditorHelper>(uri, 1, 0, "HxTextEditorHelper");
    }
};

#include "hxquicktexteditorplugin.moc"
