/*
 * Draws a straight line between two points, stroked at the width. As with the other two-point
 * shapes, moving a point only marks the outline stale, and a change of colour or width triggers
 * the render that calls shape() and paint(). Both points should therefore be set before the style.
 */
#include "hxwhiteboardlinesegmentnode.h"

#include "hxwhiteboardshapenode_p.h"

#include <QPainter>

class HxWhiteboardLineSegmentNodePrivate : public HxWhiteboardTwoPointNodePrivate
{
public:
    using HxWhiteboardTwoPointNodePrivate::HxWhiteboardTwoPointNodePrivate;
};

HxWhiteboardLineSegmentNode::HxWhiteboardLineSegmentNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardLineSegmentNodePrivate(this), parent)
{
}

HxWhiteboardLineSegmentNode::~HxWhiteboardLineSegmentNode() = default;

int HxWhiteboardLineSegmentNode::type() const
{
    return 7;
}

void HxWhiteboardLineSegmentNode::paint(QPainter *painter)
{
    Q_D(HxWhiteboardLineSegmentNode);
    d->fillOutline(painter, d->color);
}

QPainterPath HxWhiteboardLineSegmentNode::shape() const
{
    Q_D(const HxWhiteboardLineSegmentNode);
    // A click without movement still leaves a dot of the pen's width.
    const QPointF end = d->start == d->end ? d->start + QPointF(1, 1) : d->end;
    // Only the local end is shifted: a click at (5, 5) strokes a line to (6, 6), while endPoint()
    // still returns (5, 5).
    QPainterPath centreLine;
    centreLine.addPolygon(QPolygonF(QVector<QPointF> {d->start, end}));
    return d->stroke(centreLine);
}

QPointF HxWhiteboardLineSegmentNode::startPoint() const
{
    Q_D(const HxWhiteboardLineSegmentNode);
    return d->start;
}

void HxWhiteboardLineSegmentNode::setStartPoint(const QPointF &point)
{
    Q_D(HxWhiteboardLineSegmentNode);
    // This flags the outline but not the pixels: a bare render() would then update the hit box and
    // repaint only if the buffer was already dirty.
    if (d->assignPoint(d->start, point))
        markGeometryDirty();
}

QPointF HxWhiteboardLineSegmentNode::endPoint() const
{
    Q_D(const HxWhiteboardLineSegmentNode);
    return d->end;
}

void HxWhiteboardLineSegmentNode::setEndPoint(const QPointF &point)
{
    Q_D(HxWhiteboardLineSegmentNode);
    if (d->assignPoint(d->end, point))
        markGeometryDirty();
}

QColor HxWhiteboardLineSegmentNode::color() const
{
    Q_D(const HxWhiteboardLineSegmentNode);
    return d->color;
}

void HxWhiteboardLineSegmentNode::setColor(const QColor &color)
{
    Q_D(HxWhiteboardLineSegmentNode);
    // Without a reported change there is neither a signal nor a new file, which matters because
    // each repaint saves an image.
    if (!d->assignColor(color))
        return;
    emit colorChanged();
    invalidateBuffer();
}

double HxWhiteboardLineSegmentNode::width() const
{
    Q_D(const HxWhiteboardLineSegmentNode);
    return d->width;
}

void HxWhiteboardLineSegmentNode::setWidth(double width)
{
    Q_D(HxWhiteboardLineSegmentNode);
    if (!d->assignWidth(width))
        return;
    emit widthChanged();
    // The stroked outline depends on the width, so the hit box may change too and a repaint alone
    // would not do.
    invalidateGeometry();
}
