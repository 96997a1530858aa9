#pragma once

#include <QQuickItem>
#include <QSGSimpleRectNode>

#include <atomic>

// A rectangle whose node the test recolours on the render thread, at a
// moment of its choosing within a frame.
class HxTestRenderThreadRect : public QQuickItem
{
public:
    HxTestRenderThreadRect() { setFlag(ItemHasContents); }
    std::atomic<QSGSimpleRectNode *> node {nullptr};

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *rect = static_cast<QSGSimpleRectNode *>(old);
        if (!rect)
            rect = new QSGSimpleRectNode(boundingRect(), Qt::red);
        node = rect;
        return rect;
    }
};
