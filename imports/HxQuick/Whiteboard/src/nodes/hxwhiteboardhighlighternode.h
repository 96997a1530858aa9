#pragma once

#include "hxwhiteboardnode.h"
#include <QColor>
#include <QVector>

class HxWhiteboardHighlighterNodePrivate;

// A highlighter stroke: the polyline of its points, thinned out, stroked at the width and painted
// half-transparent when its colour is opaque.
class HxWhiteboardHighlighterNode : public HxWhiteboardNode
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)

public:
    explicit HxWhiteboardHighlighterNode(QObject *parent = nullptr);
    ~HxWhiteboardHighlighterNode() override;

    int type() const override;
    void paint(QPainter *painter) override;
    QPainterPath shape() const override;

    QVector<QPointF> points() const;
    // Points that are not finite numbers are dropped; then the node renders.
    void setPoints(const QVector<QPointF> &points);
    QColor color() const;
    void setColor(const QColor &color);
    double width() const;
    void setWidth(double width);

Q_SIGNALS:
    void colorChanged();
    void widthChanged();

private:
    Q_DECLARE_PRIVATE(HxWhiteboardHighlighterNode)
    Q_DISABLE_COPY(HxWhiteboardHighlighterNode)
};
