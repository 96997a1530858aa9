/*
 * Draws an ellipse as a stroked line between two opposite corners of its rectangle. The base class
 * calls shape() to rebuild a stale outline and paint() to fill it. Point changes wait for the next
 * render, whereas colour and width changes start one themselves.
 */
#include "hxwhiteboardellipsenode.h"

#include "hxwhiteboardshapenode_p.h"

#include <QPainter>

class HxWhiteboardEllipseNodePrivate : public HxWhiteboardTwoPointNodePrivate
{
public:
    using HxWhiteboardTwoPointNodePrivate::HxWhiteboardTwoPointNodePrivate;
};

HxWhiteboardEllipseNode::HxWhiteboardEllipseNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardEllipseNodePrivate(this), parent)
{
}

HxWhiteboardEllipseNode::~HxWhiteboardEllipseNode() = default;

int HxWhiteboardEllipseNode::type() const
{
    return 5;
}

void HxWhiteboardEllipseNode::paint(QPainter *painter)
{
    Q_D(HxWhiteboardEllipseNode);
    d->fillOutline(painter, d->color);
}

QPainterPath HxWhiteboardEllipseNode::shape() const
{
    Q_D(const HxWhiteboardEllipseNode);
    QPainterPath centreLine;
    // Points (10, 10) and (50, 30) give an ellipse centred on (30, 20) with radii 20 and 10. Equal
    // points leave the centre line empty, so a click without movement adds no ellipse.
    if (d->start != d->end)
        centreLine.addEllipse(QRectF(d->start, d->end));
    return d->stroke(centreLine);
}

QPointF HxWhiteboardEllipseNode::startPoint() const
{
    Q_D(const HxWhiteboardEllipseNode);
    return d->start;
}

void HxWhiteboardEllipseNode::setStartPoint(const QPointF &point)
{
    Q_D(HxWhiteboardEllipseNode);
    // Marking instead of rendering spares a picture for the half-set state in which only one of
    // the two points has moved.
    if (d->assignPoint(d->start, point))
        markGeometryDirty();
}

QPointF HxWhiteboardEllipseNode::endPoint() const
{
    Q_D(const HxWhiteboardEllipseNode);
    return d->end;
}

void HxWhiteboardEllipseNode::setEndPoint(const QPointF &point)
{
    Q_D(HxWhiteboardEllipseNode);
    if (d->assignPoint(d->end, point))
        markGeometryDirty();
}

QColor HxWhiteboardEllipseNode::color() const
{
    Q_D(const HxWhiteboardEllipseNode);
    return d->color;
}

void HxWhiteboardEllipseNode::setColor(const QColor &color)
{
    Q_D(HxWhiteboardEllipseNode);
    if (!d->assignColor(color))
        return;
    // The signal goes out before the repaint, so a directly connected slot still reads the
    // previous bufferUrl.
    emit colorChanged();
    invalidateBuffer();
}

double HxWhiteboardEllipseNode::width() const
{
    Q_D(const HxWhiteboardEllipseNode);
    return d->width;
}

void HxWhiteboardEllipseNode::setWidth(double width)
{
    Q_D(HxWhiteboardEllipseNode);
    if (!d->assignWidth(width))
        return;
    emit widthChanged();
    invalidateGeometry();
}
