#include "hxcontrols.h"
#include "hxeventtracking.h"
#include "hxframelesshelper.h"
#include "hxtopalertscall.h"
#include "hxwindowloader.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <qqml.h>

namespace {

// The module's QML types, each from "qml/<name>.qml".
const char *const qmlTypes[] = {
    "HxWindowFrame",
    "HxWindowTitleBar",
    "HxWindowCaption",
    "HxWindowButtonBox",
    "HxDialog",
    "HxWarningDialog",
    "HxDangerDialog",
    "HxNotifyDialog",
    "HxInputDialog",
    "HxRaisedButton",
    "HxStrokedButton",
    "HxStrokedButton2",
    "HxBasicButton2",
    "HxIconButton",
    "HxCheckButton",
    "HxTextField",
    "HxOverrunHintTextField",
    "HxComboBox",
    "HxSwitch",
    "HxFocusArea",
    "HxColorIcon",
    "HxRoundIcon",
    "HxShadowBox",
    "HxCard",
    "HxCardBody",
    "HxToolTip",
    "HxTransparentTips",
    "HxProgressCircular2",
    "HxDraggable",
    "HxColorAnimation",
    "HxValueAnimation",
    "HxSmoothEffect",
    "HxWhiteningEffect",
    "HxMirrorEffect",
    "HxTopAlertsView",
};

QUrl qmlFile(const char *name)
{
    return QUrl(QStringLiteral("qrc:/HxQuick/Controls/1.0/qml/%1.qml").arg(QLatin1String(name)));
}

template<typename T> QObject *singleton(QQmlEngine *, QJSEngine *)
{
    return new T;
}

} // namespace

class HxQuickControlsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)
public:
    void registerTypes(const char *uri) override
    {
        qmlRegisterSingletonType<HxControls>(uri, 1, 0, "HxControls", singleton<HxControls>);
        qmlRegisterSingletonType<HxTopAlertsCall>(uri, 1, 0, "HxTopAlertsCall", singleton<HxTopAlertsCall>);
        qmlRegisterSingletonType<HxEventTracking>(uri, 1, 0, "HxEventTracking", singleton<HxEventTracking>);
        qmlRegisterUncreatableType<HxEventTrackingScope>(
            uri, 1, 0, "HxEventTrackingScope", QStringLiteral("HxEventTrackingScope is attached only"));
        qmlRegisterType<HxFramelessHelper>(uri, 1, 0, "HxFramelessHelper");
        qmlRegisterType<HxWindowLoader>(uri, 1, 0, "HxWindowLoader");
        qmlRegisterSingletonType(qmlFile("HxStyle"), uri, 1, 0, "HxStyle");
        for (const char *name : qmlTypes)
            qmlRegisterType(qmlFile(name), uri, 1, 0, name);
    }
};

#include "hxquickcontrolsplugin.moc"
