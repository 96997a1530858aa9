/*
 * Builds a QML scene from a string and gives tests access to its window, objects and pixels.
 * create() has to succeed before the accessors are used, since they read the root window without a
 * null check. destroy() takes the scene down in the order the engine needs. Objects are reached
 * through the aliases on the root, delegates by objectName through the item tree.
 */
#pragma once

// The staged modules in a window wired as the client's live view wires them:
// the view under the host's whiteboard edit and tool views, the tool overlay
// above them, one document list driving both.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QTest>

#include "hxonlineviewtest.h"

namespace hxtest {

// The aliases are the names object() and item() accept. Plain green and an objectName on the
// view's background let a test recognise it by pixel or by find(). imageYs gathers the value of
// every updateImageY signal in order.
inline const char *onlineViewSceneQml()
{
    return R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Whiteboard 1.0
import HxQuick.OnlineView 1.0
Window {
    width: 800; height: 600; visible: true; color: "black"
    property alias docs: docs
    property alias view: view
    property alias tool: tool
    property alias editView: editView
    property alias toolView: toolView
    property var imageYs: []
    HxOnlineDocs { id: docs }
    HxOnlineView {
        id: view; anchors.fill: parent; provider: docs; editView: editView; toolView: toolView
        backgrounpItem: Component { Rectangle { objectName: "viewBackground"; color: "#00ff00" } }
        onUpdateImageY: imageYs = imageYs.concat([yValue])
    }
    HxWhiteboardEditView { id: editView; width: parent.width; height: parent.height; toolView: toolView }
    HxWhiteboardToolView { id: toolView; anchors.fill: parent; editView: editView; layerToolVisible: false }
    HxOnlineTool {
        id: tool; anchors.fill: parent; provider: docs
        backgrounpItem: Component { Item { objectName: "toolBackground" } }
    }
}
)";
}

class OnlineViewScene
{
public:
    bool create(QString *error)
    {
        m_engine.reset(new QQmlEngine);
        // HX_STAGE_DIR must name the folder that holds "imports", and the path has to be known
        // before the component resolves its imports.
        m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
        QQmlComponent component(m_engine.data());
        // The URL only gives the in-memory text a base address; no such file is read.
        component.setData(onlineViewSceneQml(), QUrl(QStringLiteral("file:///scene.qml")));
        m_root.reset(component.create());
        if (!m_root) {
            *error = component.errorString();
            return false;
        }
        // A window that is not exposed in time also gives false, but leaves *error unchanged.
        return QTest::qWaitForWindowExposed(window());
    }
    // The objects go before the engine that runs their bindings.
    void destroy()
    {
        m_root.reset();
        m_engine.reset();
    }
    QQmlEngine *engine() const { return m_engine.data(); }
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_root.data()); }
    // A name that the root does not expose gives null.
    QObject *object(const char *name) const { return m_root->property(name).value<QObject *>(); }
    QQuickItem *item(const char *name) const { return qobject_cast<QQuickItem *>(object(name)); }
    QObject *docs() const { return object("docs"); }
    // Each call grabs the whole window anew, so it shows the state at that moment.
    QColor pixel(const QPoint &at) const { return window()->grabWindow().pixelColor(at); }

    // Named items of the current document's delegate in `list` (found
    // through the item tree: delegates are no QObject children).
    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        for (QQuickItem *c : from->childItems()) {
            if (c->objectName() == name)
                return c;
            if (QQuickItem *found = find(c, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const QString &name) const { return find(window()->contentItem(), name); }

private:
    // Declared before m_root so that it is destroyed after it, even when destroy() was not called.
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QObject> m_root;
};

} // namespace hxtest
