/*
 * Makes the answer sheet's C++ and QML types known to the QML engine. An engine that imports the
 * module loads the plugin and calls registerTypes() with the module's uri; from then on QML
 * creates the objects by name, and the plugin keeps no hold on them. Every name is registered
 * under version 1.0 of that one uri.
 */
#include "hxaddanswermessageinterface.h"
#include "hxaddquestionmessageinterface.h"
#include "hxanswerdata.h"
#include "hxanswerdatahandler.h"
#include "hxanswerkernel.h"
#include "hxendquestionmessageinterface.h"
#include "hxhttphandler.h"

#include <hxsortfilterproxymodel.h>

#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxQuickAnswerSheetPlugin;

class HxQuickAnswerSheetPluginPrivate
{
public:
    explicit HxQuickAnswerSheetPluginPrivate(HxQuickAnswerSheetPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickAnswerSheetPlugin *const q_ptr;
};

// The module "HxQuick.AnswerSheet": the window, the web handler, the three
// listeners, the answer list and the per-engine kernel, then the proxy
// model's filters and sorters for the detail table.
class HxQuickAnswerSheetPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickAnswerSheetPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickAnswerSheetPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/AnswerSheet/1.0/qml/HxAnswerSheet.qml")), uri, 1, 0,
                        "HxAnswerSheet");
        qmlRegisterType<HxHttpHandler>(uri, 1, 0, "HxHttpHandler");
        qmlRegisterType<HxAddQuestionMessageInterface>(uri, 1, 0, "HxAddQuestionMessageInterface");
        qmlRegisterType<HxEndQuestionMessageInterface>(uri, 1, 0, "HxEndQuestionMessageInterface");
        qmlRegisterType<HxAddAnswerMessageInterface>(uri, 1, 0, "HxAddAnswerMessageInterface");
        // QML may name this type and read its items, but an attempt to create one there fails with
        // this text.
        qmlRegisterUncreatableType<HxAnswerData>(uri, 1, 0, "HxAnswerData",
                                                 QStringLiteral("Internal Element."));
        qmlRegisterType<HxAnswerDataHandler>(uri, 1, 0, "HxAnswerDataHandler");
        // The lambda runs when an engine first uses the singleton, and that engine then owns and
        // deletes the object. It must therefore return a new kernel on each call, not one shared
        // between engines.
        qmlRegisterSingletonType<HxAnswerKernel>(
            uri, 1, 0, "HxAnswerKernel",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxAnswerKernel; });
        qmlRegisterType<hxsfpm::HxSortFilterProxyModel>(uri, 1, 0, "HxSortFilterProxyModel");
        hxsfpm::HxSortFilterProxyModel::qmlRegisterTypes(uri);
    }

private:
    QScopedPointer<HxQuickAnswerSheetPluginPrivate> d_ptr;
};

#include "hxquickanswersheetplugin.moc"
