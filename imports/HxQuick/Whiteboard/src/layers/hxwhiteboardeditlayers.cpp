/*
 * Mouse handling, previews and node creation of the drawing tools. An accepted press stores the
 * first point, moves extend the gesture and call update(), and paint() draws the preview from the
 * same members. For the shape, arrow and stroke tools the release builds a node with the tool
 * view's current properties and passes it on through handOver(). The eraser and select layers
 * build no node but act on the item view during the gesture. The text layer signals where it was
 * clicked and builds its node later, in addText().
 */
#include "hxwhiteboardeditlayers.h"

#include "hxwhiteboardarrownode.h"
#include "hxwhiteboardellipsenode.h"
#include "hxwhiteboardhighlighternode.h"
#include "hxwhiteboarditemviewbase.h"
#include "hxwhiteboardlinesegmentnode.h"
#include "hxwhiteboardpencilnode.h"
#include "hxwhiteboardproperties.h"
#include "hxwhiteboardrectanglenode.h"
#include "hxwhiteboardtextnode.h"
#include "hxwhiteboardtoolviewbase.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace {

// The position is in the layer's own coordinates and in whole pixels, since pos() is a QPoint.
QPointF eventPoint(const QMouseEvent *event)
{
    return QPointF(event->pos());
}

bool sameValue(double a, double b)
{
    // qFuzzyCompare() scales its tolerance by the smaller operand, so against 0 it would demand
    // exact equality. There the difference itself is tested instead: 0 and 1e-13 count as equal.
    return (a == 0.0 || b == 0.0) ? qFuzzyIsNull(a - b) : qFuzzyCompare(a, b);
}

bool samePoint(const QPointF &a, const QPointF &b)
{
    return sameValue(a.x(), b.x()) && sameValue(a.y(), b.y());
}

QRectF spanned(const QPointF &a, const QPointF &b)
{
    // A drag up or to the left would give a negative size. From (50, 40) to (10, 20) the result is
    // a rectangle at (10, 20), 40 wide and 20 high.
    return QRectF(a, b).normalized();
}

} // namespace

// --- two-point tools -----------------------------------------------------

void HxWhiteboardTwoPointEditLayer::mousePressEvent(QMouseEvent *event)
{
    // Ignoring the press lets items beneath have it and keeps its moves and release away from this
    // layer.
    if (!leftOnly(event) || !ready()) {
        event->ignore();
        return;
    }
    m_start = m_end = eventPoint(event);
    m_pressed = true;
    update();
}

void HxWhiteboardTwoPointEditLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !leftHeld(event))
        return;
    // Ctrl is read anew at each move, so pressing or letting go of it during the drag takes effect
    // with the next move. The release does not read its own position: the node ends where the last
    // move left m_end.
    m_end = ctrl(event) ? constrainedEnd(m_start, eventPoint(event)) : eventPoint(event);
    update();
}

void HxWhiteboardTwoPointEditLayer::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!m_pressed)
        return;
    // Cleared before the ready() check, so the gesture and its preview end even when no node can
    // be made.
    m_pressed = false;
    update();
    if (!ready())
        return;
    handOver(createNode());
}

// Clearing the flag is enough to drop the gesture: moves, the preview and the release all test it,
// and the next press overwrites both points.
void HxWhiteboardTwoPointEditLayer::reset()
{
    m_pressed = false;
    update();
}

// Cuts the longer leg of the drag to the length of the shorter one and keeps its direction. From
// (10, 10) to (50, 30) the legs are 40 and 20, so the end becomes (30, 30); towards (0, 50) they
// are -10 and 40, which gives (0, 20).
QPointF HxWhiteboardTwoPointEditLayer::constrainedEnd(const QPointF &start, const QPointF &position)
{
    const double dx = position.x() - start.x();
    const double dy = position.y() - start.y();
    if (std::abs(dx) > std::abs(dy))
        return QPointF(start.x() + (dx > 0 ? std::abs(dy) : -std::abs(dy)), start.y() + dy);
    return QPointF(start.x() + dx, start.y() + (dy > 0 ? std::abs(dx) : -std::abs(dx)));
}

void HxWhiteboardTwoPointEditLayer::paint(QPainter *painter)
{
    // The tool view is tested first because the subclasses' properties() dereference it without a
    // check.
    HxWhiteboardProperties *props = toolView() ? properties() : nullptr;
    if (!m_pressed || !props)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(previewPen(props->color(), props->width()));
    painter->setBrush(Qt::NoBrush);
    // Until the mouse has moved the shape has no extent, so a dot of the pen's width stands for
    // it.
    if (samePoint(m_start, m_end))
        painter->drawPoint(m_start);
    else
        paintShape(painter);
}

// Shared by the ellipse, rectangle, line and arrow layers. Start and end are passed as dragged,
// not normalized, so a line keeps its diagonal and an arrow its direction.
template<class Node>
static Node *twoPointNode(HxWhiteboardItemViewBase *owner, const QPointF &start, const QPointF &end,
                          HxWhiteboardProperties *props)
{
    // The points go first: the colour and width setters render the node.
    auto *node = new Node(owner);
    node->setStartPoint(start);
    node->setEndPoint(end);
    node->setColor(props->color());
    node->setWidth(props->width());
    return node;
}

HxWhiteboardProperties *HxWhiteboardEllipseEditLayer::properties() const
{
    return toolView()->ellipseProperties();
}

HxWhiteboardNode *HxWhiteboardEllipseEditLayer::createNode() const
{
    return twoPointNode<HxWhiteboardEllipseNode>(itemView(), m_start, m_end, properties());
}

void HxWhiteboardEllipseEditLayer::paintShape(QPainter *painter) const
{
    // The two drag points are opposite corners of the box around the ellipse, not its centre and
    // radius.
    painter->drawEllipse(spanned(m_start, m_end));
}

HxWhiteboardProperties *HxWhiteboardRectangleEditLayer::properties() const
{
    return toolView()->rectangleProperties();
}

HxWhiteboardNode *HxWhiteboardRectangleEditLayer::createNode() const
{
    return twoPointNode<HxWhiteboardRectangleNode>(itemView(), m_start, m_end, properties());
}

void HxWhiteboardRectangleEditLayer::paintShape(QPainter *painter) const
{
    painter->drawRect(spanned(m_start, m_end));
}

HxWhiteboardProperties *HxWhiteboardLineSegmentEditLayer::properties() const
{
    return toolView()->lineSegmentProperties();
}

HxWhiteboardNode *HxWhiteboardLineSegmentEditLayer::createNode() const
{
    return twoPointNode<HxWhiteboardLineSegmentNode>(itemView(), m_start, m_end, properties());
}

void HxWhiteboardLineSegmentEditLayer::paintShape(QPainter *painter) const
{
    // The raw points are used here, because a normalized rectangle would lose which of its two
    // diagonals was dragged.
    painter->drawLine(m_start, m_end);
}

// --- arrow ---------------------------------------------------------------

void HxWhiteboardArrowEditLayer::mousePressEvent(QMouseEvent *event)
{
    if (!ready()) {
        event->ignore();
        return;
    }
    m_start = m_end = eventPoint(event);
    // No update() is needed yet, as paint() draws nothing while start and end coincide.
    m_pressed = true;
}

void HxWhiteboardArrowEditLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_end = eventPoint(event);
    update();
}

void HxWhiteboardArrowEditLayer::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!m_pressed)
        return;
    m_pressed = false;
    update();
    if (!ready())
        return;
    // A click gives an arrow whose start is its end; the node keeps an empty
    // shape for it, so no NaN reaches the item or the page.
    handOver(twoPointNode<HxWhiteboardArrowNode>(itemView(), m_start, m_end, toolView()->arrowProperties()));
}

// Outlines the arrow as six corners: the start, then the inner and outer corner on one side of the
// head, the tip, and the outer and inner corner on the other side. As the start is a single
// corner, the shaft widens from a point towards the head.
QPolygonF HxWhiteboardArrowEditLayer::previewPolygon(const QPointF &start, const QPointF &end, double width)
{
    const double length = std::hypot(end.x() - start.x(), end.y() - start.y());
    // A zero length would make the division below yield NaN, so the polygon stays empty.
    if (length <= 0.0)
        return {};
    // acos() covers only half a turn and cannot tell up from down. With y growing downwards, a
    // drag that does not go up gets the mirrored angle, using 6.28 as the full turn.
    double theta = std::acos((end.x() - start.x()) / length);
    if (end.y() - start.y() >= 0)
        theta = 6.28 - theta;
    // From a length of 80 the head has its full size; below that it shrinks in proportion, down to
    // a tenth. With width 5, a length of 100 puts the outer corners 20 from the tip and the inner
    // ones 18; a length of 40 halves both to 10 and 9.
    const double k = length >= 80 ? 1.0 : std::max(length / 80, 0.1);
    const double outer = width * 20 * k * 0.2;
    const double inner = width * 18 * k * 0.2;
    // These angles place the outer corners about 21 degrees and the inner ones about 12 degrees
    // off the line running back from the tip.
    const double a = 3.14 / 2.6;
    const double b = 3.14 / 2.3;
    const auto at = [&end](double phi, double r) {
        return QPointF(end.x() + r * std::sin(phi), end.y() + r * std::cos(phi));
    };
    return QPolygonF({start, at(theta - b, inner), at(theta - a, outer), end, at(theta - 3.14 + a, outer),
                      at(theta - 3.14 + b, inner)});
}

void HxWhiteboardArrowEditLayer::paint(QPainter *painter)
{
    if (!m_pressed || !toolView() || samePoint(m_start, m_end))
        return;
    HxWhiteboardProperties *props = toolView()->arrowProperties();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(props->color());
    painter->drawPolygon(previewPolygon(m_start, m_end, props->width()));
}

// --- point-list tools ----------------------------------------------------

void HxWhiteboardPointsEditLayer::reset()
{
    m_points.clear();
    update();
}

void HxWhiteboardPointsEditLayer::addPoint(const QMouseEvent *event)
{
    // With Ctrl the newest point moves instead of a new one being added, so the last piece stays a
    // straight line that swings with the mouse. The size test protects the press point: after the
    // press alone, the first Ctrl move still appends.
    if (ctrl(event) && m_points.size() > 1)
        m_points.last() = eventPoint(event);
    else
        m_points.append(eventPoint(event));
}

void HxWhiteboardPointsEditLayer::paintStroke(QPainter *painter, const QPen &pen) const
{
    if (m_points.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A polyline needs two points to show anything; a single point drawn with the round-capped pen
    // gives a dot.
    if (m_points.size() == 1)
        painter->drawPoint(m_points.first());
    else
        painter->drawPolyline(m_points.constData(), m_points.size());
}

template<class Node>
static Node *strokeNode(HxWhiteboardItemViewBase *owner, const QVector<QPointF> &points,
                        HxWhiteboardProperties *props)
{
    auto *node = new Node(owner);
    node->setColor(props->color());
    node->setWidth(props->width());
    node->setPoints(points);
    return node;
}

void HxWhiteboardPencilEditLayer::mousePressEvent(QMouseEvent *event)
{
    // No button test here, so unlike the highlighter the pencil draws with whichever button was
    // pressed.
    if (!ready()) {
        event->ignore();
        return;
    }
    m_points.clear();
    m_points.append(eventPoint(event));
    update();
}

void HxWhiteboardPencilEditLayer::mouseMoveEvent(QMouseEvent *event)
{
    // An empty list means that no stroke is running, so the point list doubles as the pressed
    // flag. A reset() during the drag empties it, and later moves and the release then do nothing.
    if (m_points.isEmpty())
        return;
    addPoint(event);
    update();
}

void HxWhiteboardPencilEditLayer::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (m_points.isEmpty() || !ready())
        return;
    handOver(strokeNode<HxWhiteboardPencilNode>(itemView(), m_points, toolView()->pencilProperties()));
    // Cleared only after the node has been given the points; the preview goes with them.
    m_points.clear();
    update();
}

void HxWhiteboardPencilEditLayer::paint(QPainter *painter)
{
    if (!toolView())
        return;
    HxWhiteboardProperties *props = toolView()->pencilProperties();
    paintStroke(painter, previewPen(props->color(), props->width()));
}

QColor HxWhiteboardHighlighterEditLayer::previewColor(const QColor &color)
{
    QColor preview = color;
    // An opaque colour would hide what lies under the stroke, so it is previewed half transparent:
    // alpha 255 becomes 128. A colour that is already translucent, say alpha 200, is left as it
    // is.
    if (preview.alpha() == 255)
        preview.setAlpha(128);
    return preview;
}

void HxWhiteboardHighlighterEditLayer::mousePressEvent(QMouseEvent *event)
{
    if (!leftOnly(event) || !ready()) {
        event->ignore();
        return;
    }
    m_points.clear();
    m_points.append(eventPoint(event));
    update();
}

void HxWhiteboardHighlighterEditLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_points.isEmpty() || !leftHeld(event))
        return;
    addPoint(event);
    update();
}

void HxWhiteboardHighlighterEditLayer::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (m_points.isEmpty() || !ready())
        return;
    handOver(
        strokeNode<HxWhiteboardHighlighterNode>(itemView(), m_points, toolView()->highlighterProperties()));
    m_points.clear();
    update();
}

void HxWhiteboardHighlighterEditLayer::paint(QPainter *painter)
{
    if (!toolView())
        return;
    HxWhiteboardProperties *props = toolView()->highlighterProperties();
    paintStroke(painter, previewPen(previewColor(props->color()), props->width()));
}

// --- eraser --------------------------------------------------------------

QPainterPath HxWhiteboardEraserEditLayer::strokeOutline(const QVector<QPointF> &points, double eraserWidth)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    // The band is four times the property's width, so a width of 5 erases 20 across. paint() uses
    // the same factor; change both together, or the visible trail no longer matches the erased
    // area.
    QPainterPathStroker stroker(previewPen(Qt::white, eraserWidth * 4.0));
    return stroker.createStroke(path);
}

// Earlier pieces of the stroke already erased every node they reached, and
// nothing else changes the page during a drag; so the newest piece alone
// erases what the whole stroke would, at a cost that does not grow with the
// stroke's length.
void HxWhiteboardEraserEditLayer::eraseAlongStroke()
{
    // With five points the piece is the fourth and fifth. Successive pieces share an end point, so
    // the band has no gap between them.
    const QVector<QPointF> piece = m_points.size() < 2 ? m_points : m_points.mid(m_points.size() - 2);
    itemView()->erase(strokeOutline(piece, toolView()->eraserProperties()->width()));
}

void HxWhiteboardEraserEditLayer::mousePressEvent(QMouseEvent *event)
{
    if (!leftOnly(event) || !ready()) {
        event->ignore();
        return;
    }
    m_points.clear();
    m_points.append(eventPoint(event));
    update();
}

void HxWhiteboardEraserEditLayer::mouseMoveEvent(QMouseEvent *event)
{
    // ready() is asked at each move as well, since eraseAlongStroke() uses both views right away
    // and not just on release.
    if (m_points.isEmpty() || !leftHeld(event) || !ready())
        return;
    m_points.append(eventPoint(event));
    eraseAlongStroke();
    update();
}

void HxWhiteboardEraserEditLayer::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (m_points.isEmpty() || !ready())
        return;
    eraseAlongStroke();
    m_points.clear();
    update();
}

void HxWhiteboardEraserEditLayer::paint(QPainter *painter)
{
    if (!toolView())
        return;
    paintStroke(painter, previewPen(Qt::white, toolView()->eraserProperties()->width() * 4.0));
}

// --- select --------------------------------------------------------------

void HxWhiteboardSelectEditLayer::mousePressEvent(QMouseEvent *event)
{
    if (!leftOnly(event) || !ready()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_start = m_end = eventPoint(event);
    // A press alone already selects at the point; a following move goes on with the rectangle.
    itemView()->selectAt(m_start);
    update();
}

void HxWhiteboardSelectEditLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !leftHeld(event) || !ready())
        return;
    m_end = eventPoint(event);
    // Each move passes the whole rectangle from the press point, not just what was added, so
    // dragging back hands over a smaller one.
    itemView()->selectIn(spanned(m_start, m_end));
    update();
}

void HxWhiteboardSelectEditLayer::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the frame disappears: the selecting was done during the press and the moves, and the
    // item view is not called here.
    Q_UNUSED(event)
    m_pressed = false;
    update();
}

void HxWhiteboardSelectEditLayer::reset()
{
    m_pressed = false;
    update();
}

void HxWhiteboardSelectEditLayer::paint(QPainter *painter)
{
    if (!m_pressed)
        return;
    const QColor cyan(77, 208, 225);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(previewPen(cyan, 2));
    if (samePoint(m_start, m_end)) {
        painter->drawPoint(m_start);
        return;
    }
    // The fill is faint, so what lies under the frame stays visible.
    QColor fill = cyan;
    fill.setAlpha(48);
    painter->setBrush(fill);
    painter->drawRect(spanned(m_start, m_end));
}

// --- text ----------------------------------------------------------------

void HxWhiteboardTextEditLayer::mousePressEvent(QMouseEvent *event)
{
    // Leaving the press accepted is what brings the release to this layer; an ignored press gets
    // no release and opens no text box.
    if (!ready())
        event->ignore();
}

void HxWhiteboardTextEditLayer::mouseReleaseEvent(QMouseEvent *event)
{
    // The box is asked for where the button is let go, not where it was pressed.
    emit editRequested(event->pos().x(), event->pos().y(), QString());
}

void HxWhiteboardTextEditLayer::reset()
{
    emit clearRequested();
}

void HxWhiteboardTextEditLayer::addText(const QRect &rect, const QString &text)
{
    // An empty text adds no node to the page.
    if (text.isEmpty() || !ready())
        return;
    HxWhiteboardProperties *props = toolView()->textProperties();
    auto *node = new HxWhiteboardTextNode(itemView());
    node->setRect(rect);
    node->setColor(props->color());
    // For text, the width property serves as the font size.
    node->setFontSize(props->width());
    node->setText(text);
    handOver(node);
}
