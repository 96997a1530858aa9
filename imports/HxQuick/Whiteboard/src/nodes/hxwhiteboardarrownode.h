#pragma once

#include "hxwhiteboardnode.h"

#include <QColor>
#include <QPointF>

class HxWhiteboardArrowNodePrivate;

// An arrow from the start point to its tip at the end point: a filled polygon whose shaft widens towards the
// head, sized by the width.
//
// The creator sets both points first (they only mark the outline stale),
// then the colour and the width, which render.
class HxWhiteboardArrowNode : public HxWhiteboardNode
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)

public:
    explicit HxWhiteboardArrowNode(QObject *parent = nullptr);
    ~HxWhiteboardArrowNode() override;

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
    Q_DECLARE_PRIVATE(HxWhiteboardArrowNode)
    Q_DISABLE_COPY(HxWhiteboardArrowNode)
};
