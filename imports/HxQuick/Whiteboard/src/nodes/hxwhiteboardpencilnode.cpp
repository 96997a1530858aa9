/*
 * Draws a pencil stroke as a smooth chain of cubic curves fitted to the raw points. setPoints()
 * filters the points, fits them once and stores the segments; shape() then builds its path from
 * those segments alone. Colour and width changes reuse the stored fit, so only new points cost a
 * fitting run.
 */
#include "hxwhiteboardpencilnode.h"

#include "hxstrokefitter_p.h"
#include "hxwhiteboardshapenode_p.h"
#include <QPainter>

class HxWhiteboardPencilNodePrivate : public HxWhiteboardShapeNodePrivate
{
public:
    using HxWhiteboardShapeNodePrivate::HxWhiteboardShapeNodePrivate;

    QVector<QPointF> points;
    HxStrokeSegmentList segments;
};

HxWhiteboardPencilNode::HxWhiteboardPencilNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardPencilNodePrivate(this), parent)
{
}

HxWhiteboardPencilNode::~HxWhiteboardPencilNode() = default;

int HxWhiteboardPencilNode::type() const
{
    return 1;
}

void HxWhiteboardPencilNode::paint(QPainter *painter)
{
    Q_D(HxWhiteboardPencilNode);
    d->fillOutline(painter, d->color);
}

QPainterPath HxWhiteboardPencilNode::shape() const
{
    Q_D(const HxWhiteboardPencilNode);
    const HxStrokeSegmentList &segments = d->segments;
    QPainterPath centreLine;
    if (segments.isEmpty())
        return centreLine;
    if (segments.size() == 1) {
        const QPointF p = segments.first().point();
        // One lone anchor has no curve, so a short diagonal gives the stroke something to show.
        centreLine.addPolygon(QPolygonF(QVector<QPointF> {p, p + QPointF(1, 1)}));
        return d->stroke(centreLine);
    }
    centreLine.moveTo(segments.first().point());
    for (int i = 1; i < segments.size(); ++i) {
        const HxStrokeSegment &s = segments.at(i - 1);
        const HxStrokeSegment &t = segments.at(i);
        // Handles are relative and must be added to their anchors: from (0, 0) with handleOut (10,
        // 0) to (30, 0) with handleIn (-10, 0), the control points are (10, 0) and (20, 0). A list
        // of n segments gives n - 1 curves; the first handleIn and the last handleOut are not
        // used.
        centreLine.cubicTo(s.point() + s.handleOut(), t.point() + t.handleIn(), t.point());
    }
    return d->stroke(centreLine);
}

QVector<QPointF> HxWhiteboardPencilNode::points() const
{
    Q_D(const HxWhiteboardPencilNode);
    return d->points;
}

void HxWhiteboardPencilNode::setPoints(const QVector<QPointF> &points)
{
    Q_D(HxWhiteboardPencilNode);
    d->points = hxFinitePoints(points);
    // The fit must follow the filtering, as one NaN would spread through its sums, and precede the
    // render, which reads the segments at once. A tolerance of 1.5 keeps interior points within
    // about 1.22 of the curve.
    d->segments = fitStroke(d->points, 1.5);
    invalidateGeometry();
}

HxStrokeSegmentList HxWhiteboardPencilNode::segments() const
{
    Q_D(const HxWhiteboardPencilNode);
    return d->segments;
}

HxStrokeSegmentList HxWhiteboardPencilNode::fitStroke(const QVector<QPointF> &points, double tolerance)
{
    // The fitter holds only a reference to the points; that is enough here, as it is gone by the
    // end of the statement.
    return HxStrokeFitter(points, tolerance).fit();
}

QColor HxWhiteboardPencilNode::color() const
{
    Q_D(const HxWhiteboardPencilNode);
    return d->color;
}

void HxWhiteboardPencilNode::setColor(const QColor &color)
{
    Q_D(HxWhiteboardPencilNode);
    if (!d->assignColor(color))
        return;
    emit colorChanged();
    invalidateBuffer();
}

double HxWhiteboardPencilNode::width() const
{
    Q_D(const HxWhiteboardPencilNode);
    return d->width;
}

void HxWhiteboardPencilNode::setWidth(double width)
{
    Q_D(HxWhiteboardPencilNode);
    if (!d->assignWidth(width))
        return;
    emit widthChanged();
    // Strokes the stored segments again at the new width, without a new fit.
    invalidateGeometry();
}
