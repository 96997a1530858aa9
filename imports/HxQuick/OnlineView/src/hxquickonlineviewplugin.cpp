#include "hxonlinedocs.h"
#include "hxonlinedocsinfo.h"
#include "hxonlinepageinfo.h"

#include <QAbstractListModel>
#include <QQmlExtensionPlugin>
#include <qqml.h>

class HxQuickOnlineViewPlugin;

class HxQuickOnlineViewPluginPrivate
{
public:
    explicit HxQuickOnlineViewPluginPrivate(HxQuickOnlineViewPlugin *q)
        : q_ptr(q)
    {
    }
    HxQuickOnlineViewPlugin *const q_ptr;
};

// The module "HxQuick.OnlineView": the document list the host creates, the
// document and page types it hands out, and the view and tool overlay.
class HxQuickOnlineViewPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit HxQuickOnlineViewPlugin(QObject *parent = nullptr)
        : QQmlExtensionPlugin(parent)
        , d_ptr(new HxQuickOnlineViewPluginPrivate(this))
    {
    }

    void registerTypes(const char *uri) override
    {
        const QString internal = QStringLiteral("Internal Element.");
        // The two page lists are handed out as plain list models.
        qRegisterMetaType<QAbstractListModel *>();
        qmlRegisterType<HxOnlineDocs>(uri, 1, 0, "HxOnlineDocs");
        qmlRegisterUncreatableType<HxOnlineDocsInfo>(uri, 1, 0, "HxOnlineDocsInfo", internal);
        qmlRegisterUncreatableType<HxOnlinePageInfo>(uri, 1, 0, "HxOnlinePageInfo", internal);
        const QString root = QStringLiteral("qrc:/HxQuick/OnlineView/1.0/qml/");
        qmlRegisterType(QUrl(root + QStringLiteral("HxOnlineView.qml")), uri, 1, 0, "HxOnlineView");
        qmlRegisterType(QUrl(root + QStringLiteral("HxOnlineTool.qml")), uri, 1, 0, "HxOnlineTool");
    }

private:
    QScopedPointer<HxQuickOnlineViewPluginPrivate> d_ptr;
};

#include "hxquickonlineviewplugin.moc"
