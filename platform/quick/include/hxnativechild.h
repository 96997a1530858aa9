#pragma once

#include "hxquickeffects_export.h"

#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

// Shows its content item in a native child window of its own window, kept at
// the item's place in the scene. Such content renders in its own small window:
// a picture that changes there on its own (a camera) does not make the whole
// window under it render again.
//
// The child window takes no input: the pointer and the keys reach the window
// under it as if the child were not there, so the items of the main window at
// that place keep their dragging, hovering and clicks.
//
// The child shows while `active` is set and the item is visible in a shown
// window. It covers whatever the main window draws at that place, so
// `covered` tells whether an item painted after this one (later siblings of it
// or of its ancestors, popups included) draws into its rectangle: the caller
// then leaves `active` off and shows the content the ordinary way.
class HXQUICKEFFECTS_EXPORT HxNativeChild : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(bool covered READ isCovered NOTIFY coveredChanged)
    Q_PROPERTY(QQuickWindow *childWindow READ childWindow CONSTANT)
    Q_CLASSINFO("DefaultProperty", "content")

public:
    explicit HxNativeChild(QQuickItem *parent = nullptr);
    ~HxNativeChild() override;

    QQuickItem *content() const;
    void setContent(QQuickItem *item);

    bool isActive() const;
    void setActive(bool active);

    bool isShown() const;
    bool isCovered() const;

    QQuickWindow *childWindow() const;

    static void registerQmlType();

Q_SIGNALS:
    void contentChanged();
    void activeChanged();
    void shownChanged();
    void coveredChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void follow();
    void watchWindow(QQuickWindow *window);
    QQuickItem *coveringItem(const QRectF &sceneRect) const;

    // A native child is its parent window's child object too: that window
    // may delete it first.
    QPointer<QQuickWindow> child;
    QPointer<QQuickItem> contentItem;
    QPointer<QQuickWindow> watched;
    QMetaObject::Connection animatingConnection;
    QMetaObject::Connection visibleConnection;
    QMetaObject::Connection framesConnection;
    bool active = false;
    bool shown = false;
    bool covered = false;
};
