/*
 * Keeps a scene item at the place and size of its node's hit box. setNode() makes the link and
 * copies the box once, and after that the node's outlineHitBoxChanged signal drives
 * updateGeometry().
 */
#include "hxwhiteboarditem.h"

#include "hxwhiteboardnode.h"

class HxWhiteboardItemPrivate
{
public:
    HxWhiteboardNode *node = nullptr;
};

HxWhiteboardItem::HxWhiteboardItem(QQuickItem *parent)
    : QQuickItem(parent)
    , d_ptr(new HxWhiteboardItemPrivate)
{
}

HxWhiteboardItem::~HxWhiteboardItem() = default;

HxWhiteboardNode *HxWhiteboardItem::node() const
{
    Q_D(const HxWhiteboardItem);
    return d->node;
}

void HxWhiteboardItem::setNode(HxWhiteboardNode *node)
{
    Q_D(HxWhiteboardItem);
    setVisible(true);
    d->node = node;
    if (!node)
        return;
    connect(node, &HxWhiteboardNode::outlineHitBoxChanged, this, &HxWhiteboardItem::updateGeometry);
    // The box may have been set before the connection existed, so it is read once here.
    updateGeometry();
}

void HxWhiteboardItem::updateGeometry()
{
    Q_D(HxWhiteboardItem);
    if (!d->node)
        return;
    const QRectF box = d->node->outlineHitBox();
    const struct
    {
        const char *name;
        qreal current;
        qreal wanted;
    } values[] = {{"x", x(), box.x()},
                  {"y", y(), box.y()},
                  {"width", width(), box.width()},
                  {"height", height(), box.height()}};
    for (const auto &value : values) {
        // Only values that differ are written: a box moved from (10,10) to (30,10) sets x alone.
        if (!qFuzzyCompare(value.current, value.wanted))
            setProperty(value.name, value.wanted);
    }
}
