#pragma once

#include "hxstrokesegment.h"
#include "hxwhiteboardnode.h"
#include <QColor>
#include <QVector>

class HxWhiteboardPencilNodePrivate;

// A free-hand pencil stroke: its points are fitted with a chain of cubic curves (fitStroke), which is stroked
// at the width with round caps and joins.
class HxWhiteboardPencilNode : public HxWhiteboardNode
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)

public:
    explicit HxWhiteboardPencilNode(QObject *parent = nullptr);
    ~HxWhiteboardPencilNode() override;

    int type() const override;
    void paint(QPainter *painter) override;
    QPainterPath shape() const override;

    QVector<QPointF> points() const;
    // Points that are not finite numbers are dropped; then the node renders.
    void setPoints(const QVector<QPointF> &points);
    HxStrokeSegmentList segments() const;

    // The chain of cubic curves that stays within the tolerance of the points
    // (a tolerance below 1 counts as 1; setPoints uses 1.5).
    static HxStrokeSegmentList fitStroke(const QVector<QPointF> &points, double tolerance);
    QColor color() const;
    void setColor(const QColor &color);
    double width() const;
    void setWidth(double width);

Q_SIGNALS:
    void colorChanged();
    void widthChanged();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardPencilNode)
    Q_DISABLE_COPY(HxWhiteboardPencilNode)
};
