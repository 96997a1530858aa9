/*
 * Common base of the drawing tools. When the QML component is complete, the layer takes its parent
 * item as the edit view, and from then on it reaches the tool view and the item view through that
 * one pointer. A changed tool view moves the currentToolChanged connection, which leads to
 * reset(). Subclasses ask ready() before they touch either view and give finished nodes to
 * handOver().
 */
#include "hxwhiteboardeditlayer.h"

#include "hxwhiteboardeditviewbase.h"
#include "hxwhiteboarditemviewbase.h"
#include "hxwhiteboardnode.h"
#include "hxwhiteboardtoolviewbase.h"

#include <QLoggingCategory>
#include <QPen>
#include <QPointer>

Q_LOGGING_CATEGORY(lcWhiteboardEditLayer, "hx.whiteboard.editlayer")

class HxWhiteboardEditLayerPrivate
{
public:
    QPointer<HxWhiteboardEditViewBase> editView;
    QPointer<HxWhiteboardToolViewBase> toolView;
    QMetaObject::Connection resetConnection;
    // Mutable because ready() is const yet must remember that it has already warned.
    mutable bool missingLogged = false;
};

HxWhiteboardEditLayer::HxWhiteboardEditLayer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , d_ptr(new HxWhiteboardEditLayerPrivate)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
}

HxWhiteboardEditLayer::~HxWhiteboardEditLayer() = default;

HxWhiteboardEditViewBase *HxWhiteboardEditLayer::editView() const
{
    Q_D(const HxWhiteboardEditLayer);
    return d->editView;
}

HxWhiteboardToolViewBase *HxWhiteboardEditLayer::toolView() const
{
    Q_D(const HxWhiteboardEditLayer);
    return d->editView ? d->editView->toolView() : nullptr;
}

HxWhiteboardItemViewBase *HxWhiteboardEditLayer::itemView() const
{
    Q_D(const HxWhiteboardEditLayer);
    return d->editView ? d->editView->itemView() : nullptr;
}

void HxWhiteboardEditLayer::paint(QPainter *painter)
{
    Q_UNUSED(painter)
}

void HxWhiteboardEditLayer::reset() { }

void HxWhiteboardEditLayer::componentComplete()
{
    Q_D(HxWhiteboardEditLayer);
    QQuickPaintedItem::componentComplete();
    // Only the direct parent item counts: a layer nested deeper keeps a null edit view, and
    // ready() then refuses its gestures.
    d->editView = qobject_cast<HxWhiteboardEditViewBase *>(parentItem());
    if (!d->editView)
        return;
    connect(d->editView, &HxWhiteboardEditViewBase::toolViewChanged, this,
            &HxWhiteboardEditLayer::followToolView);
    followToolView();
}

void HxWhiteboardEditLayer::followToolView()
{
    Q_D(HxWhiteboardEditLayer);
    // The old connection goes first, or a replaced tool view would still reset this layer. On the
    // first call there is none, and disconnect() does nothing.
    disconnect(d->resetConnection);
    d->toolView = d->editView ? d->editView->toolView() : nullptr;
    if (d->toolView)
        d->resetConnection = connect(d->toolView, &HxWhiteboardToolViewBase::currentToolChanged, this,
                                     &HxWhiteboardEditLayer::reset);
}

bool HxWhiteboardEditLayer::ready() const
{
    Q_D(const HxWhiteboardEditLayer);
    if (toolView() && itemView())
        return true;
    if (!d->missingLogged) {
        d->missingLogged = true;
        qCWarning(lcWhiteboardEditLayer).noquote()
            << metaObject()->className()
            << (d->editView ? "has an edit view without a tool view or an item view"
                            : "does not lie in an edit view")
            << "; it draws nothing";
    }
    return false;
}

// Call only after ready() returned true, since the item view is used unchecked.
void HxWhiteboardEditLayer::handOver(HxWhiteboardNode *node)
{
    itemView()->appendNode(node);
}

bool HxWhiteboardEditLayer::leftOnly(const QMouseEvent *event)
{
    // Equality, so a left press while the right button is held fails here, whereas leftHeld()
    // still accepts it.
    return event->buttons() == Qt::LeftButton;
}

bool HxWhiteboardEditLayer::leftHeld(const QMouseEvent *event)
{
    return event->buttons() & Qt::LeftButton;
}

bool HxWhiteboardEditLayer::ctrl(const QMouseEvent *event)
{
    // Ctrl together with Shift or another modifier does not count.
    return event->modifiers() == Qt::ControlModifier;
}

QPen HxWhiteboardEditLayer::previewPen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
