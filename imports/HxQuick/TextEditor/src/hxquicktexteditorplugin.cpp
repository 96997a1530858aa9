/*
 * Registers the chat input, a QML file from the resources, and the document type behind it under
 * one module name and version.
 */
#include "hxtextdocument.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

// Declared early because the private class keeps a pointer to it.
class HxQuickTextEditorPlugin;

class HxQuickTextEditorPluginPrivate
{
public:
    explicit HxQuickTextEditorPluginPrivate(HxQuickTextEditorPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickTextEditorPlugin *const q_ptr;
};

// The module "HxQuick.TextEditor": the chat input component and the document
// object that works on its text.
class HxQuickTextEditorPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickTextEditorPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickTextEditorPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        // The address comes from the engine's import; both types must share version 1.0 so that
        // one import brings them together.
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/TextEditor/1.0/qml/HxTextEditor.qml")), uri, 1, 0,
                        "HxTextEditor");
        qmlRegisterType<HxTextDocument>(uri, 1, 0, "HxTextDocument");
    }

    void initializeEngine(QQmlEngine *, const char *) override { }

private:
    // Deletes the private object along with the plugin.
    QScopedPointer<HxQuickTextEditorPluginPrivate> d_ptr;
};

#include "hxquicktexteditorplugin.moc"
