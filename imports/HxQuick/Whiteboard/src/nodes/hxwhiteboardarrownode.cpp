/*
 * Draws an arrow as one six-point polygon worked out from two points and a width. The point
 * setters only mark the outline stale, while a changed colour or width starts a render. That
 * render calls shape() if the outline is stale and then paint(), which fills it, so points set
 * before the style take effect with the first render the style triggers.
 */
#include "hxwhiteboardarrownode.h"

#include "hxwhiteboardshapenode_p.h"

#include <QPainter>
#include <QtGlobal>

#include <cmath>

class HxWhiteboardArrowNodePrivate : public HxWhiteboardTwoPointNodePrivate
{
public:
    using HxWhiteboardTwoPointNodePrivate::HxWhiteboardTwoPointNodePrivate;
};

HxWhiteboardArrowNode::HxWhiteboardArrowNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardArrowNodePrivate(this), parent)
{
}

HxWhiteboardArrowNode::~HxWhiteboardArrowNode() = default;

int HxWhiteboardArrowNode::type() const
{
    return 4;
}

void HxWhiteboardArrowNode::paint(QPainter *painter)
{
    Q_D(HxWhiteboardArrowNode);
    d->fillOutline(painter, d->color);
}

QPainterPath HxWhiteboardArrowNode::shape() const
{
    Q_D(const HxWhiteboardArrowNode);
    const QPointF s = d->start;
    const QPointF e = d->end;
    // Without a length the arrow has no direction: nothing to draw.
    if (s == e)
        return QPainterPath();
    const double length = std::hypot(e.x() - s.x(), e.y() - s.y());
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp.
    double a = std::acos(qBound(-1.0, (e.x() - s.x()) / length, 1.0));
    // acos covers only half a turn; the sign of dy picks the half. With y growing downwards, a tip
    // straight below the start gives 6.28 - 1.57 = 4.71, one straight above 1.57.
    if (e.y() - s.y() >= 0)
        a = 6.28 - a;
    const double outer = d->width * 20 * 0.2;
    const double inner = d->width * 18 * 0.2;
    const auto at = [&e](double angle, double l) {
        return QPointF(e.x() + std::sin(angle) * l, e.y() + std::cos(angle) * l);
    };
    // These angles place the corners behind the tip, one pair on each side. For width 10 and an
    // arrow to the right, outer is 40 and inner 36: the head corners lie about 37 behind the tip
    // and 14 aside, the neck corners 35 behind and 7 aside.
    const double headAngle = 3.14 / 2.6;
    const double neckAngle = 3.14 / 2.3;
    const QPointF pa = at(a - headAngle, outer);
    const QPointF pb = at((a - 3.14) + headAngle, outer);
    const QPointF pc = at(a - neckAngle, inner);
    const QPointF pd = at((a - 3.14) + neckAngle, inner);
    QPainterPath path;
    // The order runs up one side to the tip and back down the other; swapping points would make
    // edges cross.
    path.addPolygon(QPolygonF(QVector<QPointF> {s, pc, pa, e, pb, pd}));
    return path;
}

QPointF HxWhiteboardArrowNode::startPoint() const
{
    Q_D(const HxWhiteboardArrowNode);
    return d->start;
}

void HxWhiteboardArrowNode::setStartPoint(const QPointF &point)
{
    Q_D(HxWhiteboardArrowNode);
    if (d->assignPoint(d->start, point))
        markGeometryDirty();
}

QPointF HxWhiteboardArrowNode::endPoint() const
{
    Q_D(const HxWhiteboardArrowNode);
    return d->end;
}

void HxWhiteboardArrowNode::setEndPoint(const QPointF &point)
{
    Q_D(HxWhiteboardArrowNode);
    if (d->assignPoint(d->end, point))
        markGeometryDirty();
}

QColor HxWhiteboardArrowNode::color() const
{
    Q_D(const HxWhiteboardArrowNode);
    return d->color;
}

void HxWhiteboardArrowNode::setColor(const QColor &color)
{
    Q_D(HxWhiteboardArrowNode);
    if (!d->assignColor(color))
        return;
    emit colorChanged();
    invalidateBuffer();
}

double HxWhiteboardArrowNode::width() const
{
    Q_D(const HxWhiteboardArrowNode);
    return d->width;
}

void HxWhiteboardArrowNode::setWidth(double width)
{
    Q_D(HxWhiteboardArrowNode);
    if (!d->assignWidth(width))
        return;
    emit widthChanged();
    // Head and neck scale with the width, so the outline must be rebuilt, not just repainted.
    invalidateGeometry();
}
