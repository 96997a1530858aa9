/*
 * Draws a highlighter stroke from a list of points. Setting the points, or changing the width,
 * rebuilds the outline through shape() and repaints; a colour change only repaints, unless the
 * outline was already stale. The full point list is kept, and thinning happens anew in each
 * shape() call, so points() returns more detail than the outline uses.
 */
#include "hxwhiteboardhighlighternode.h"

#include "hxwhiteboardshapenode_p.h"
#include <QPainter>

class HxWhiteboardHighlighterNodePrivate : public HxWhiteboardShapeNodePrivate
{
public:
    using HxWhiteboardShapeNodePrivate::HxWhiteboardShapeNodePrivate;

    QVector<QPointF> points;
};

HxWhiteboardHighlighterNode::HxWhiteboardHighlighterNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardHighlighterNodePrivate(this), parent)
{
}

HxWhiteboardHighlighterNode::~HxWhiteboardHighlighterNode() = default;

int HxWhiteboardHighlighterNode::type() const
{
    return 2;
}

void HxWhiteboardHighlighterNode::paint(QPainter *painter)
{
    Q_D(HxWhiteboardHighlighterNode);
    QColor fill = d->color;
    // Only a fully opaque colour is softened: alpha 255 becomes 128, while 200 stays 200. The
    // change is made on a copy, so color() still returns what was set.
    if (fill.alpha() == 255)
        fill.setAlpha(128);
    d->fillOutline(painter, fill);
}

// The polyline keeps a point only when it lies more than 10 (Manhattan) from
// the last point kept; the final point always ends it.
QPainterPath HxWhiteboardHighlighterNode::shape() const
{
    Q_D(const HxWhiteboardHighlighterNode);
    const QVector<QPointF> &points = d->points;
    QPainterPath centreLine;
    if (points.isEmpty())
        return centreLine;
    QPolygonF line;
    if (points.size() == 1) {
        // A single point has no length to stroke, so a short diagonal stands in for it.
        line << points.first() << points.first() + QPointF(1, 1);
    } else {
        QPointF last = points.first();
        line << last;
        for (const QPointF &b : points) {
            // The distance is taken from the last point kept, not from the previous one, so slow
            // strokes of many tiny steps still advance. On a level line, x = 0, 4, 9, 12, 20 keeps
            // 0 and 12; 20 is only 8 further on and is added after the loop as the end.
            if ((last - b).manhattanLength() > 10) {
                line << b;
                last = b;
            }
        }
        if (last != points.last())
            line << points.last();
    }
    centreLine.addPolygon(line);
    return d->stroke(centreLine);
}

QVector<QPointF> HxWhiteboardHighlighterNode::points() const
{
    Q_D(const HxWhiteboardHighlighterNode);
    return d->points;
}

void HxWhiteboardHighlighterNode::setPoints(const QVector<QPointF> &points)
{
    Q_D(HxWhiteboardHighlighterNode);
    // There is no comparison with the old list, so each call renders, even with equal points.
    d->points = hxFinitePoints(points);
    invalidateGeometry();
}

QColor HxWhiteboardHighlighterNode::color() const
{
    Q_D(const HxWhiteboardHighlighterNode);
    return d->color;
}

void HxWhiteboardHighlighterNode::setColor(const QColor &color)
{
    Q_D(HxWhiteboardHighlighterNode);
    if (!d->assignColor(color))
        return;
    emit colorChanged();
    invalidateBuffer();
}

double HxWhiteboardHighlighterNode::width() const
{
    Q_D(const HxWhiteboardHighlighterNode);
    return d->width;
}

void HxWhiteboardHighlighterNode::setWidth(double width)
{
    Q_D(HxWhiteboardHighlighterNode);
    if (!d->assignWidth(width))
        return;
    emit widthChanged();
    invalidateGeometry();
}
