#pragma once

#include "hxwhiteboardnode.h"

#include <QColor>
#include <QPointF>

class HxWhiteboardRectangleNodePrivate;

// The outline of the rectangle of the two points, stroked at the width.
//
// The creator sets both points first (they only mark the outline stale),
// then the colour and the width, which render.
class HxWhiteboardRectangleNode : public HxWhiteboardNode
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)

public:
    explicit HxWhiteboardRectangleNode(QObject *parent = nullptr);
    ~HxWhiteboardRectangleNode() override;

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
    Q_DECLARE_PRIVATE(HxWhiteboardRectangleNode)
    Q_DISABLE_COPY(HxWhiteboardRectangleNode)
};
