#include "hxcontrols.h"
#include "hxeventtracking.h"
#include "hxframelesshelper.h"
#include "hxtopalertscall.h"
#include "hxwindowloader.h"

#include <QFont>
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

// The style's families (HxStyle.cmsFontFamily and the application font the
// client sets) where the desktop lacks them: a face that holds Chinese and
// Latin alike, one list for every name.
//
// Without it each request for a missing family falls through Qt's family
// list, and the multi-font engine it ends with (and the order of its
// fallback fonts) depends on which request reached the thread's font cache
// first: the cache keys ignore the fallback families. Every Qt Quick render
// thread has a cache of its own and resolves the fonts of the texts it
// syncs again; one started later (a window manager maximising a window
// while its content loads restarts it) orders its engines otherwise, and
// draws the glyph indices the GUI thread shaped with another font: blank or
// stray glyphs, "load glyph failed err=6". Resolved through the same
// substitutes, every request gets the same engine in every thread, and
// labels need no fallback font at all.
void substituteStyleFamilies()
{
    const QStringList chineseFaces {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Source Han Sans SC"), QStringLiteral("Droid Sans Fallback")};
    for (const char *family : {"Microsoft YaHei", "Microsoft YaHei Light"}) {
        if (QFont::substitutes(QLatin1String(family)).isEmpty())
            QFont::insertSubstitutions(QLatin1String(family), chineseFaces);
    }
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
        // Before any window of the importing engine lays out a text.
        substituteStyleFamilies();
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
