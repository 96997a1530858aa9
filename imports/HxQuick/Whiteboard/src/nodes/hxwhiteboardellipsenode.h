#pragma once

#include "hxwhiteboardnode.h"

#include <QColor>
#include <QPointF>

class HxWhiteboardEllipseNodePrivate;

// The outline of the ellipse inscribed in the rectangle of the two points, stroked at the width.
//
// The creator sets both points first (they only mark the outline stale),
// then the colour and the width, which render.
class HxWhiteboardEllipseNode : public HxWhiteboardNode
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)

public:
    explicit HxWhiteboardEllipseNode(QObject *parent = nullptr);
    ~HxWhiteboardEllipseNode() override;

    int type() const override;
    void paint(QPainter *painter) override;
    QPainterPath shape() const override;

    QPointF startPoint() const;
    void setStartPoint(const QPointF &point);
    QPointF endPoint() const;
    void setEndPoint(const QPointF &point);
    QColor color() const;
    void setColor(const QColor &color);
    double width() const;
    void setWidth(double width);

Q_SIGNALS:
    void colorChanged();
    void widthChanged();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardEllipseNode)
    Q_DISABLE_COPY(HxWhiteboardEllipseNode)
};
