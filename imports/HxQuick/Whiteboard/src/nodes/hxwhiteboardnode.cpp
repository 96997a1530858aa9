/*
 * Turns a node's shape into a cached outline, a hit box and an image file that the scene loads by
 * URL. Setters raise one or both dirty flags; render() then settles the geometry first, because
 * the box fixes the size and origin of the picture, and afterwards paints and saves. Subclasses
 * supply shape() and paint(), which are reached only through render(), never from the constructors
 * here. Hit tests read the cached outline, not the current shape.
 */
#include "hxwhiteboardnode.h"
#include "hxwhiteboardnode_p.h"

#include "hxwhiteboardbufferfiles_p.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcWhiteboardNode, "Hx.WhiteboardNode")

namespace {

bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
        && qFuzzyCompare(a.height(), b.height());
}

qreal applicationPixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

} // namespace

HxWhiteboardNodePrivate::HxWhiteboardNodePrivate(HxWhiteboardNode *q)
    : q_ptr(q)
{
}

HxWhiteboardNodePrivate::~HxWhiteboardNodePrivate() = default;

void HxWhiteboardNodePrivate::updateGeometry()
{
    Q_Q(HxWhiteboardNode);
    outline = q->shape();
    // The margin of 8 applies to an empty outline as well, which gives a valid 16 by 16 box around
    // the origin. The box is therefore invalid only until the geometry is first worked out.
    const QRectF box = outline.boundingRect().adjusted(-8, -8, 8, 8);
    // Cleared before the signal, so a slot that calls render() does not work out the outline
    // again.
    geometryDirty = false;
    if (fuzzyEqual(box, outlineHitBox))
        return;
    outlineHitBox = box;
    emit q->outlineHitBoxChanged();
}

// Reuses the pixmap when it already has the pixel size the box needs at the
// ratio. (Hit boxes are rarely whole numbers: compared with the box itself,
// a pixmap would never be reused.)
bool HxWhiteboardNodePrivate::prepareBuffer(const QRectF &box, qreal ratio)
{
    // Sizes are rounded to whole pixels: a box of 100.4 by 50.6 needs 100 by 51 at ratio 1 and 201
    // by 101 at ratio 2.
    const bool unscaled = qFuzzyCompare(ratio, 1.0);
    const QSize pixels
        = unscaled ? box.size().toSize() : QSizeF(box.width() * ratio, box.height() * ratio).toSize();
    if (buffer.size() != pixels || !qFuzzyCompare(buffer.devicePixelRatio(), ratio)) {
        buffer = QPixmap(pixels);
        buffer.setDevicePixelRatio(ratio);
    }
    if (buffer.isNull()) {
        qCWarning(lcWhiteboardNode) << "cannot allocate a buffer of" << box.size() << "at ratio" << ratio;
        return false;
    }
    return true;
}

void HxWhiteboardNodePrivate::writeBuffer(qreal ratio)
{
    Q_Q(HxWhiteboardNode);
    // Each save gets a fresh name, so the URL differs every time and the scene sees a change even
    // when the box stays the same.
    const QString path = HxWhiteboardBufferFiles::newPath(ratio);
    if (!buffer.save(path)) {
        qCWarning(lcWhiteboardNode) << "cannot write the buffer" << path;
        return;
    }
    const QUrl replaced = bufferUrl;
    bufferUrl = QUrl::fromLocalFile(path);
    emit q->bufferUrlChanged();
    // The old file goes last, after listeners have been told the new URL; a failed save returns
    // earlier and leaves it in place.
    HxWhiteboardBufferFiles::remove(replaced);
}

HxWhiteboardNode::HxWhiteboardNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardNodePrivate(this), parent)
{
}

// The node takes ownership of dd, which must be of the subclass's own private type, because the
// subclass's Q_D casts to it.
HxWhiteboardNode::HxWhiteboardNode(HxWhiteboardNodePrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

HxWhiteboardNode::~HxWhiteboardNode()
{
    Q_D(HxWhiteboardNode);
    HxWhiteboardBufferFiles::remove(d->bufferUrl);
}

int HxWhiteboardNode::type() const
{
    return 0;
}

void HxWhiteboardNode::paint(QPainter *painter)
{
    Q_UNUSED(painter)
}

QPainterPath HxWhiteboardNode::shape() const
{
    return QPainterPath();
}

void HxWhiteboardNode::render()
{
    Q_D(HxWhiteboardNode);
    if (d->geometryDirty)
        d->updateGeometry();
    if (!d->bufferDirty)
        return;
    const QRectF box = d->outlineHitBox;
    // Reached with no box when a colour is set before any geometry. bufferDirty stays true, so a
    // later render makes up for it, as it does after a failed allocation.
    if (!box.isValid())
        return;
    const qreal ratio = applicationPixelRatio();
    if (!d->prepareBuffer(box, ratio))
        return;
    d->buffer.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is saved. The shift maps the box's
        // top left corner to pixel (0, 0), so paint() can work in page coordinates.
        QPainter painter(&d->buffer);
        painter.translate(-box.left(), -box.top());
        paint(&painter);
    }
    d->bufferDirty = false;
    d->writeBuffer(ratio);
}

void HxWhiteboardNode::invalidateBuffer()
{
    Q_D(HxWhiteboardNode);
    d->bufferDirty = true;
    render();
}

void HxWhiteboardNode::invalidateGeometry()
{
    Q_D(HxWhiteboardNode);
    d->geometryDirty = true;
    d->bufferDirty = true;
    render();
}

void HxWhiteboardNode::markGeometryDirty()
{
    Q_D(HxWhiteboardNode);
    d->geometryDirty = true;
}

void HxWhiteboardNode::releaseBuffer()
{
    Q_D(HxWhiteboardNode);
    // bufferDirty is left as it is: to get the picture back, call invalidateBuffer(), since
    // render() on a clean node stops early.
    d->buffer = QPixmap();
    if (!d->bufferUrl.isValid())
        return;
    const QUrl released = d->bufferUrl;
    d->bufferUrl.clear();
    emit bufferUrlChanged();
    HxWhiteboardBufferFiles::remove(released);
}

QPainterPath HxWhiteboardNode::outline() const
{
    Q_D(const HxWhiteboardNode);
    return d->outline;
}

bool HxWhiteboardNode::contains(const QPointF &point) const
{
    Q_D(const HxWhiteboardNode);
    // After markGeometryDirty() this still answers for the old outline until the next render.
    return d->outline.contains(point);
}

bool HxWhiteboardNode::intersects(const QRectF &rect) const
{
    Q_D(const HxWhiteboardNode);
    return d->outline.intersects(rect);
}

QUrl HxWhiteboardNode::bufferUrl() const
{
    Q_D(const HxWhiteboardNode);
    return d->bufferUrl;
}

QRectF HxWhiteboardNode::outlineHitBox() const
{
    Q_D(const HxWhiteboardNode);
    return d->outlineHitBox;
}

bool HxWhiteboardNode::isVisible() const
{
    Q_D(const HxWhiteboardNode);
    return d->visible;
}

void HxWhiteboardNode::setVisible(bool visible)
{
    Q_D(HxWhiteboardNode);
    if (d->visible == visible)
        return;
    d->visible = visible;
    emit visibleChanged();
}

bool HxWhiteboardNode::isSelected() const
{
    Q_D(const HxWhiteboardNode);
    return d->selected;
}

void HxWhiteboardNode::setSelected(bool selected)
{
    Q_D(HxWhiteboardNode);
    if (d->selected == selected)
        return;
    d->selected = selected;
    emit selectedChanged();
}
