#pragma once

#include <QQuickItem>
#include <QScopedPointer>

class HxWhiteboardNode;
class HxWhiteboardItemPrivate;

// Shows one node in the scene: the item's geometry follows the node's hit
// box, and its QML delegate displays the node's bufferUrl.
class HxWhiteboardItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(HxWhiteboardNode *node READ node CONSTANT)

public:
    explicit HxWhiteboardItem(QQuickItem *parent = nullptr);
    ~HxWhiteboardItem() override;

    HxWhiteboardNode *node() const;
    // Binds the item to its node, once, right after the delegate is created.
    void setNode(HxWhiteboardNode *node);
    void updateGeometry();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardItem)
    QScopedPointer<HxWhiteboardItemPrivate> d_ptr;
};
