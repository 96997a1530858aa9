#include "hxnativechild.h"

#include <private/qquickitem_p.h>

#include <QJSValue>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <qqml.h>

Q_LOGGING_CATEGORY(lcNativeChild, "Hx.NativeChild", QtInfoMsg)
// One line per frame of either window, to tell which one renders.
Q_LOGGING_CATEGORY(lcNativeChildFrames, "Hx.NativeChild.frames", QtWarningMsg)

namespace {

// Whether the item itself draws into the rectangle (scene coordinates) that
// its own bounds meet. A rectangle without a fill (a window's frame) draws
// its border alone.
bool ownDrawingMeets(QQuickItem *item, const QRectF &own, const QRectF &rect)
{
    if (!item->flags().testFlag(QQuickItem::ItemHasContents))
        return false;
    if (!item->inherits("QQuickRectangle"))
        return true;
    const QJSValue gradient = item->property("gradient").value<QJSValue>();
    if (item->property("color").value<QColor>().alpha() > 0 || !(gradient.isUndefined() || gradient.isNull()))
        return true;
    const QObject *border = item->property("border").value<QObject *>();
    const qreal width = border ? border->property("width").toReal() : 0;
    if (!border || width <= 0 || border->property("color").value<QColor>().alpha() == 0)
        return false;
    const QRectF inner = own.adjusted(width, width, -width, -width);
    return !inner.contains(rect);
}

// The item or the first under it that draws into the rectangle (scene
// coordinates), if any.
QQuickItem *drawsInto(QQuickItem *item, const QRectF &rect)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    const QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const bool meets = own.intersects(rect);
    if (meets && ownDrawingMeets(item, own, rect))
        return item;
    if (item->clip() && !meets)
        return nullptr;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = drawsInto(child, rect))
            return found;
    }
    return nullptr;
}

} // namespace

HxNativeChild::HxNativeChild(QQuickItem *parent)
    : QQuickItem(parent)
    , child(new QQuickWindow)
{
    // Input goes through to the window under it; it never takes the focus.
    child->setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    child->setColor(Qt::black);
    QObject::connect(child, &QQuickWindow::frameSwapped, this,
                     [] { qCDebug(lcNativeChildFrames, "frame of the child window"); });
}

HxNativeChild::~HxNativeChild()
{
    QObject::disconnect(animatingConnection);
    QObject::disconnect(visibleConnection);
    QObject::disconnect(framesConnection);
    // The content belongs to the scene that declared it, not to the window.
    if (contentItem)
        contentItem->setParentItem(nullptr);
    delete child.data();
}

QQuickItem *HxNativeChild::content() const
{
    return contentItem.data();
}

void HxNativeChild::setContent(QQuickItem *item)
{
    if (contentItem == item)
        return;
    if (contentItem)
        contentItem->setParentItem(nullptr);
    contentItem = item;
    if (item && child)
        item->setParentItem(child->contentItem());
    Q_EMIT contentChanged();
    follow();
}

bool HxNativeChild::isActive() const
{
    return active;
}

void HxNativeChild::setActive(bool value)
{
    if (active == value)
        return;
    active = value;
    Q_EMIT activeChanged();
    follow();
}

bool HxNativeChild::isShown() const
{
    return shown;
}

bool HxNativeChild::isCovered() const
{
    return covered;
}

QQuickWindow *HxNativeChild::childWindow() const
{
    return child.data();
}

void HxNativeChild::registerQmlType()
{
    qmlRegisterType<HxNativeChild>("HxQuick.Effects", 1, 0, "HxNativeChild");
}

void HxNativeChild::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watchWindow(value.window);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged || change == ItemParentHasChanged)
        follow();
}

void HxNativeChild::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    follow();
}

void HxNativeChild::componentComplete()
{
    QQuickItem::componentComplete();
    watchWindow(window());
    follow();
}

void HxNativeChild::watchWindow(QQuickWindow *window)
{
    if (watched == window)
        return;
    QObject::disconnect(animatingConnection);
    QObject::disconnect(visibleConnection);
    QObject::disconnect(framesConnection);
    watched = window;
    if (!window)
        return;
    framesConnection = QObject::connect(window, &QQuickWindow::frameSwapped, this,
                                        [] { qCDebug(lcNativeChildFrames, "frame of the main window"); });
    // Every move of this item or of an ancestor, and anything that may come
    // to lie over it, renders a frame of the window: checked before that
    // frame is synchronized, so the child stands where the frame draws it.
    animatingConnection = QObject::connect(window, &QQuickWindow::afterAnimating, this, [this] { follow(); });
    visibleConnection = QObject::connect(window, &QWindow::visibleChanged, this, [this] { follow(); });
}

QQuickItem *HxNativeChild::coveringItem(const QRectF &sceneRect) const
{
    // Whatever is painted after this item would be painted under the child.
    for (const QQuickItem *item = this; item; item = item->parentItem()) {
        QQuickItem *parent = item->parentItem();
        if (!parent)
            break;
        const QList<QQuickItem *> order = QQuickItemPrivate::get(parent)->paintOrderChildItems();
        const int index = order.indexOf(const_cast<QQuickItem *>(item));
        for (int i = index + 1; i < order.size(); ++i) {
            if (QQuickItem *found = drawsInto(order.at(i), sceneRect))
                return found;
        }
    }
    return nullptr;
}

void HxNativeChild::follow()
{
    if (!isComponentComplete() || !child)
        return;
    QQuickWindow *main = window();
    const QRectF sceneRect = mapRectToScene(QRectF(0, 0, width(), height()));
    QQuickItem *over = main && isVisible() && !sceneRect.isEmpty() ? coveringItem(sceneRect) : nullptr;
    if ((over != nullptr) != covered) {
        covered = over != nullptr;
        if (covered)
            qCInfo(lcNativeChild) << "covered by" << over;
        Q_EMIT coveredChanged();
    }
    const bool want = active && main && main->isVisible() && isVisible() && contentItem && width() > 0
        && height() > 0;
    if (want) {
        const QRect geometry(qRound(sceneRect.x()), qRound(sceneRect.y()), qRound(sceneRect.width()),
                             qRound(sceneRect.height()));
        if (child->parent() != main)
            child->setParent(main);
        if (child->geometry() != geometry)
            child->setGeometry(geometry);
        contentItem->setSize(geometry.size());
        if (!child->isVisible())
            child->show();
    } else if (child->isVisible()) {
        child->hide();
    }
    if (want != shown) {
        shown = want;
        qCInfo(lcNativeChild) << "shown:" << shown;
        Q_EMIT shownChanged();
    }
}
