/*
 * Makes the whiteboard's types known to QML under the URI passed in, all as version 1.0.
 * registerTypes() takes the C++ classes first, then adds three views written in QML through
 * registerQmlFile(), and ends with the font substitutions.
 */
#include "hxwhiteboardregistration.h"

#include "hxwhiteboardeditlayers.h"
#include "hxwhiteboardeditviewbase.h"
#include "hxwhiteboarditem.h"
#include "hxwhiteboarditemproperties.h"
#include "hxwhiteboarditemviewbase.h"
#include "hxwhiteboardnode.h"
#include "hxwhiteboardnodeview.h"
#include "hxwhiteboardselectededit.h"
#include "hxwhiteboardtextproperties.h"
#include "hxwhiteboardtoolviewbase.h"

#include <QFont>
#include <QLoggingCategory>
#include <qqml.h>

Q_LOGGING_CATEGORY(lcWhiteboardRegistration, "hx.whiteboard.registration")

namespace HxWhiteboardRegistration {

// Returns the type id from qmlRegisterType(), or -1 with a warning for a relative URL.
// "qml/View.qml" is refused, while the same path behind "qrc:/" is accepted.
int registerQmlFile(const QUrl &url, const char *uri, const char *name)
{
    if (url.isRelative()) {
        qCWarning(lcWhiteboardRegistration, "qmlRegisterType requires absolute URLs.");
        return -1;
    }
    return qmlRegisterType(url, uri, 1, 0, name);
}

// Text set in one of these two families falls back to the CJK font where the family is not
// installed. Qt keeps substitutions for the whole application, so this reaches text outside the
// whiteboard too.
void substituteFonts()
{
    const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    for (const char *family : {"Microsoft YaHei", "Microsoft YaHei Light"}) {
        if (!QFont::substitutes(QLatin1String(family)).contains(cjk))
            QFont::insertSubstitution(QLatin1String(family), cjk);
    }
}

void registerTypes(const char *uri)
{
    // The message QML reports when a document tries to create one of the types registered as
    // uncreatable. Their names can still be used, for example as property types.
    const QString internal = QStringLiteral("Internal Element.");
    qmlRegisterType<HxWhiteboardItem>(uri, 1, 0, "HxWhiteboardItem");
    qmlRegisterUncreatableType<HxWhiteboardNode>(uri, 1, 0, "HxWhiteboardNode", internal);
    qmlRegisterUncreatableType<HxWhiteboardNodeView>(uri, 1, 0, "HxWhiteboardNodeView", internal);
    qmlRegisterUncreatableType<HxWhiteboardSelectedEdit>(uri, 1, 0, "HxWhiteboardSelectedEdit", internal);
    qmlRegisterType<HxWhiteboardSelectEditLayer>(uri, 1, 0, "HxWhiteboardSelectEditLayer");
    qmlRegisterType<HxWhiteboardPencilEditLayer>(uri, 1, 0, "HxWhiteboardPencilEditLayer");
    qmlRegisterType<HxWhiteboardHighlighterEditLayer>(uri, 1, 0, "HxWhiteboardHighlighterEditLayer");
    qmlRegisterType<HxWhiteboardEraserEditLayer>(uri, 1, 0, "HxWhiteboardEraserEditLayer");
    qmlRegisterType<HxWhiteboardArrowEditLayer>(uri, 1, 0, "HxWhiteboardArrowEditLayer");
    qmlRegisterType<HxWhiteboardEllipseEditLayer>(uri, 1, 0, "HxWhiteboardEllipseEditLayer");
    qmlRegisterType<HxWhiteboardRectangleEditLayer>(uri, 1, 0, "HxWhiteboardRectangleEditLayer");
    qmlRegisterType<HxWhiteboardLineSegmentEditLayer>(uri, 1, 0, "HxWhiteboardLineSegmentEditLayer");
    qmlRegisterType<HxWhiteboardTextEditLayer>(uri, 1, 0, "HxWhiteboardTextEditLayer");
    qmlRegisterType<HxWhiteboardEditViewBase>(uri, 1, 0, "HxWhiteboardEditViewBase");
    qmlRegisterType<HxWhiteboardItemViewBase>(uri, 1, 0, "HxWhiteboardItemViewBase");
    qmlRegisterType<HxWhiteboardToolViewBase>(uri, 1, 0, "HxWhiteboardToolViewBase");
    qmlRegisterUncreatableType<HxWhiteboardProperties>(uri, 1, 0, "HxWhiteboardProperties", QString());
    qmlRegisterType<HxWhiteboardItemProperties>(uri, 1, 0, "HxWhiteboardItemProperties");
    qmlRegisterType<HxWhiteboardTextProperties>(uri, 1, 0, "HxWhiteboardTextProperties");
    // The qrc scheme makes the URLs below absolute, as registerQmlFile() requires.
    const QString root = QStringLiteral("qrc:/HxQuick/Whiteboard/1.0/qml/");
    registerQmlFile(QUrl(root + "EditView/HxWhiteboardEditView.qml"), uri, "HxWhiteboardEditView");
    registerQmlFile(QUrl(root + "ItemView/HxWhiteboardItemView.qml"), uri, "HxWhiteboardItemView");
    registerQmlFile(QUrl(root + "ToolView/HxWhiteboardToolView.qml"), uri, "HxWhiteboardToolView");
    substituteFonts();
}

} // namespace HxWhiteboardRegistration
