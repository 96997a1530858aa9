/*
 * Turns two corner points, a colour and a pen width into a stroked rectangle. shape() computes the
 * outline from the points and the width, while paint() only fills the outline already kept in the
 * private object. The setters differ in what they make stale: the points only mark the geometry
 * dirty, the colour asks for a new buffer and the width for new geometry.
 */
#include "hxwhiteboardrectanglenode.h"

#include "hxwhiteboardshapenode_p.h"

#include <QPainter>

class HxWhiteboardRectangleNodePrivate : public HxWhiteboardTwoPointNodePrivate
{
public:
    using HxWhiteboardTwoPointNodePrivate::HxWhiteboardTwoPointNodePrivate;
};

HxWhiteboardRectangleNode::HxWhiteboardRectangleNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardRectangleNodePrivate(this), parent)
{
}

HxWhiteboardRectangleNode::~HxWhiteboardRectangleNode() = default;

int HxWhiteboardRectangleNode::type() const
{
    return 6;
}

void HxWhiteboardRectangleNode::paint(QPainter *painter)
{
    Q_D(HxWhiteboardRectangleNode);
    d->fillOutline(painter, d->color);
}

QPainterPath HxWhiteboardRectangleNode::shape() const
{
    Q_D(const HxWhiteboardRectangleNode);
    QPainterPath centreLine;
    // Equal points leave the path empty, so there is nothing to stroke. Points that differ in one
    // direction only, such as (10,10) and (10,40), still give a rectangle of width 0, which
    // strokes as a vertical line.
    if (d->start != d->end)
        centreLine.addRect(QRectF(d->start, d->end));
    return d->stroke(centreLine);
}

QPointF HxWhiteboardRectangleNode::startPoint() const
{
    Q_D(const HxWhiteboardRectangleNode);
    return d->start;
}

void HxWhiteboardRectangleNode::setStartPoint(const QPointF &point)
{
    Q_D(HxWhiteboardRectangleNode);
    if (d->assignPoint(d->start, point))
        markGeometryDirty();
}

QPointF HxWhiteboardRectangleNode::endPoint() const
{
    Q_D(const HxWhiteboardRectangleNode);
    return d->end;
}

void HxWhiteboardRectangleNode::setEndPoint(const QPointF &point)
{
    Q_D(HxWhiteboardRectangleNode);
    if (d->assignPoint(d->end, point))
        markGeometryDirty();
}

QColor HxWhiteboardRectangleNode::color() const
{
    Q_D(const HxWhiteboardRectangleNode);
    return d->color;
}

void HxWhiteboardRectangleNode::setColor(const QColor &color)
{
    Q_D(HxWhiteboardRectangleNode);
    if (!d->assignColor(color))
        return;
    emit colorChanged();
    // The colour plays no part in the outline, so the buffer alone is renewed.
    invalidateBuffer();
}

double HxWhiteboardRectangleNode::width() const
{
    Q_D(const HxWhiteboardRectangleNode);
    return d->width;
}

void HxWhiteboardRectangleNode::setWidth(double width)
{
    Q_D(HxWhiteboardRectangleNode);
    if (!d->assignWidth(width))
        return;
    emit widthChanged();
    // The stroke gets thicker or thinner with the width, so the outline itself has to be computed
    // again.
    invalidateGeometry();
}
