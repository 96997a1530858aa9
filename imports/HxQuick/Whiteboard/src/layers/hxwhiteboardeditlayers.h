#pragma once

#include "hxwhiteboardeditlayer.h"

#include <QPainterPath>
#include <QVector>

// The gestures of the drawing tools. A release makes a node only after a
// press the layer took, so a stray release (its press had another button
// held as well) hands nothing over.

// Drag from a start to an end; Ctrl squares the shape.
class HxWhiteboardTwoPointEditLayer : public HxWhiteboardEditLayer
{
    Q_OBJECT

public:
    using HxWhiteboardEditLayer::HxWhiteboardEditLayer;
    void paint(QPainter *painter) override;
    void reset() override;

    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }
    bool isPressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    virtual HxWhiteboardProperties *properties() const = 0;
    virtual HxWhiteboardNode *createNode() const = 0;
    virtual void paintShape(QPainter *painter) const = 0;
    static QPointF constrainedEnd(const QPointF &start, const QPointF &position);

    bool m_pressed = false;
    QPointF m_start;
    QPointF m_end;
};

class HxWhiteboardEllipseEditLayer : public HxWhiteboardTwoPointEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardTwoPointEditLayer::HxWhiteboardTwoPointEditLayer;

protected:
    HxWhiteboardProperties *properties() const override;
    HxWhiteboardNode *createNode() const override;
    void paintShape(QPainter *painter) const override;
};

class HxWhiteboardRectangleEditLayer : public HxWhiteboardTwoPointEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardTwoPointEditLayer::HxWhiteboardTwoPointEditLayer;

protected:
    HxWhiteboardProperties *properties() const override;
    HxWhiteboardNode *createNode() const override;
    void paintShape(QPainter *painter) const override;
};

class HxWhiteboardLineSegmentEditLayer : public HxWhiteboardTwoPointEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardTwoPointEditLayer::HxWhiteboardTwoPointEditLayer;

protected:
    HxWhiteboardProperties *properties() const override;
    HxWhiteboardNode *createNode() const override;
    void paintShape(QPainter *painter) const override;
};

// Takes any button and keeps its drag over a tool change; its preview head
// shrinks below a length of 80, the finished node's does not.
class HxWhiteboardArrowEditLayer : public HxWhiteboardEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardEditLayer::HxWhiteboardEditLayer;
    void paint(QPainter *painter) override;

    static QPolygonF previewPolygon(const QPointF &start, const QPointF &end, double width);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    QPointF m_start;
    QPointF m_end;
};

// Collects the points of a stroke from press to release.
class HxWhiteboardPointsEditLayer : public HxWhiteboardEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardEditLayer::HxWhiteboardEditLayer;
    void reset() override;
    QVector<QPointF> points() const { return m_points; }

protected:
    void paintStroke(QPainter *painter, const QPen &pen) const;
    void addPoint(const QMouseEvent *event);

    QVector<QPointF> m_points;
};

class HxWhiteboardPencilEditLayer : public HxWhiteboardPointsEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardPointsEditLayer::HxWhiteboardPointsEditLayer;
    void paint(QPainter *painter) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class HxWhiteboardHighlighterEditLayer : public HxWhiteboardPointsEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardPointsEditLayer::HxWhiteboardPointsEditLayer;
    void paint(QPainter *painter) override;
    static QColor previewColor(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Erases along the stroke at every move, so nodes go while the mouse moves;
// each erased node is one undo step of the page.
class HxWhiteboardEraserEditLayer : public HxWhiteboardPointsEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardPointsEditLayer::HxWhiteboardPointsEditLayer;
    void paint(QPainter *painter) override;
    static QPainterPath strokeOutline(const QVector<QPointF> &points, double eraserWidth);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void eraseAlongStroke();
};

class HxWhiteboardSelectEditLayer : public HxWhiteboardEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardEditLayer::HxWhiteboardEditLayer;
    void paint(QPainter *painter) override;
    void reset() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    QPointF m_start;
    QPointF m_end;
};

// The click that places the text box; the box itself is QML of the edit
// view, which hands its text back through addText.
class HxWhiteboardTextEditLayer : public HxWhiteboardEditLayer
{
    Q_OBJECT
public:
    using HxWhiteboardEditLayer::HxWhiteboardEditLayer;
    void reset() override;

public Q_SLOTS:
    void addText(const QRect &rect, const QString &text);

Q_SIGNALS:
    void clearRequested();
    void editRequested(double mouseX, double mouseY, const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
