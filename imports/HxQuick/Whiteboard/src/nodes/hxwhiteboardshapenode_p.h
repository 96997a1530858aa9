#pragma once

#include "hxwhiteboardnode_p.h"

#include <QColor>
#include <QPointF>

// What the six shape nodes (every node but text) share: a colour and a pen
// width, the round-capped stroke that turns a centre line into an outline,
// and the fill that paints the outline.
class HxWhiteboardShapeNodePrivate : public HxWhiteboardNodePrivate
{
public:
    using HxWhiteboardNodePrivate::HxWhiteboardNodePrivate;

    // Store and return true when the value changes; a width that is not a
    // finite number is refused.
    bool assignColor(const QColor &value);
    bool assignWidth(double value);

    QPainterPath stroke(const QPainterPath &centreLine) const;
    void fillOutline(QPainter *painter, const QColor &fill) const;

    QColor color = QColor(Qt::yellow);
    double width = 100.0;
};

// The start and end point of the arrow, ellipse, line segment and rectangle.
class HxWhiteboardTwoPointNodePrivate : public HxWhiteboardShapeNodePrivate
{
public:
    using HxWhiteboardShapeNodePrivate::HxWhiteboardShapeNodePrivate;

    // A point that is not finite is refused (the old one stays).
    bool assignPoint(QPointF &stored, const QPointF &value);

    QPointF start;
    QPointF end;
};

bool hxIsFinite(const QPointF &point);
QVector<QPointF> hxFinitePoints(const QVector<QPointF> &points);
