/*
 * Supplies the checks and the drawing steps that the shape nodes share. The assign methods guard
 * the stored values and tell the calling setter through their result whether to go on. stroke()
 * makes the outline from a centre line, and fillOutline() later paints the stored outline as a
 * filled area, with no pen.
 */
#include "hxwhiteboardshapenode_p.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <cmath>

Q_LOGGING_CATEGORY(lcShapeNode, "Hx.WhiteboardShapeNode")

bool hxIsFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

QVector<QPointF> hxFinitePoints(const QVector<QPointF> &points)
{
    QVector<QPointF> finite;
    finite.reserve(points.size());
    for (const QPointF &p : points) {
        if (hxIsFinite(p))
            finite.append(p);
    }
    if (finite.size() != points.size())
        qCWarning(lcShapeNode) << "dropped" << points.size() - finite.size() << "points that are not finite";
    return finite;
}

bool HxWhiteboardShapeNodePrivate::assignColor(const QColor &value)
{
    if (color == value)
        return false;
    color = value;
    return true;
}

bool HxWhiteboardShapeNodePrivate::assignWidth(double value)
{
    // This test has to come before the comparison: NaN compares unequal to everything and would be
    // stored.
    if (!std::isfinite(value)) {
        qCWarning(lcShapeNode) << "refused a width that is not finite";
        return false;
    }
    if (qFuzzyCompare(width, value))
        return false;
    width = value;
    return true;
}

QPainterPath HxWhiteboardShapeNodePrivate::stroke(const QPainterPath &centreLine) const
{
    // A line from (0,0) to (10,0) at width 4 covers x from -2 to 12, since the round caps add half
    // the width.
    const QPen pen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPainterPathStroker stroker(pen);
    return stroker.createStroke(centreLine);
}

void HxWhiteboardShapeNodePrivate::fillOutline(QPainter *painter, const QColor &fill) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outline, QBrush(fill));
}

bool HxWhiteboardTwoPointNodePrivate::assignPoint(QPointF &stored, const QPointF &value)
{
    if (!hxIsFinite(value)) {
        qCWarning(lcShapeNode) << "refused a point that is not finite";
        return false;
    }
    // Unlike the other assign methods, this one also returns true for an unchanged point.
    stored = value;
    return true;
}
