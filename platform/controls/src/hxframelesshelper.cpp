/*
 * Lets the user drag and maximise a window by watching its mouse events through an event filter.
 * Installing the helper on a window, by property or by the search at component completion, starts
 * the filtering. A press that passes the title bar test records the starting positions, later
 * moves place the window relative to them, and a release ends the drag. The item lists and the
 * title bar height are read at each press or double click, so changes to them apply from the next
 * one.
 */
#include "hxframelesshelper.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcFramelessHelper, "Hx.FramelessHelper")

class HxFramelessHelperPrivate
{
public:
    bool hits(const QList<QPointer<QQuickItem>> &items, const QPointF &windowPos) const;
    bool startsDrag(const QPointF &windowPos) const;

    QPointer<QQuickWindow> window;
    QList<QPointer<QQuickItem>> included;
    QList<QPointer<QQuickItem>> excluded;
    int titleBarHeight = 40;
    bool dragging = false;
    QPoint pressGlobal;
    QPoint pressWindowPos;
};

bool HxFramelessHelperPrivate::hits(const QList<QPointer<QQuickItem>> &items, const QPointF &windowPos) const
{
    for (const QPointer<QQuickItem> &item : items) {
        // Entries are guarded pointers, so an item deleted without being removed from the list
        // reads as null and is skipped. Hidden items and items now in another window do not count
        // either.
        if (!item || !item->isVisible() || item->window() != window)
            continue;
        if (item->contains(item->mapFromScene(windowPos)))
            return true;
    }
    return false;
}

bool HxFramelessHelperPrivate::startsDrag(const QPointF &windowPos) const
{
    // The strip is half open: with the default height of 40, y = 39 can start a drag and y = 40
    // cannot.
    if (windowPos.y() < 0 || windowPos.y() >= titleBarHeight)
        return false;
    // Exclusion wins where the two lists overlap. With no included items nothing can be dragged.
    return hits(included, windowPos) && !hits(excluded, windowPos);
}

HxFramelessHelper::HxFramelessHelper(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxFramelessHelperPrivate)
{
}

HxFramelessHelper::~HxFramelessHelper() = default;

QQuickWindow *HxFramelessHelper::window() const
{
    return d_func()->window;
}

void HxFramelessHelper::setWindow(QQuickWindow *window)
{
    Q_D(HxFramelessHelper);
    if (d->window == window)
        return;
    if (d->window)
        d->window->removeEventFilter(this);
    d->window = window;
    // Ends a drag begun on the previous window, whose recorded position means nothing for the new
    // one.
    d->dragging = false;
    if (window)
        window->installEventFilter(this);
    emit windowChanged();
}

int HxFramelessHelper::titleBarHeight() const
{
    return d_func()->titleBarHeight;
}

void HxFramelessHelper::setTitleBarHeight(int height)
{
    Q_D(HxFramelessHelper);
    if (d->titleBarHeight == height)
        return;
    d->titleBarHeight = height;
    emit titleBarHeightChanged();
}

void HxFramelessHelper::addIncludeItem(QQuickItem *item)
{
    if (item && !d_func()->included.contains(item))
        d_func()->included.append(item);
}

void HxFramelessHelper::addExcludeItem(QQuickItem *item)
{
    if (item && !d_func()->excluded.contains(item))
        d_func()->excluded.append(item);
}

void HxFramelessHelper::removeIncludeItem(QQuickItem *item)
{
    d_func()->included.removeAll(item);
}

void HxFramelessHelper::removeExcludeItem(QQuickItem *item)
{
    d_func()->excluded.removeAll(item);
}

void HxFramelessHelper::showMinimized()
{
    if (QQuickWindow *w = window())
        w->showMinimized();
}

void HxFramelessHelper::showMaximized()
{
    if (QQuickWindow *w = window())
        w->showMaximized();
}

void HxFramelessHelper::showNormal()
{
    if (QQuickWindow *w = window())
        w->showNormal();
}

void HxFramelessHelper::toggleMaximized()
{
    QQuickWindow *w = window();
    if (!w)
        return;
    // A window whose minimum and maximum sizes are equal has a fixed size, so it is never
    // maximised from here, though a maximised one can still be restored.
    if (w->visibility() == QWindow::Maximized)
        w->showNormal();
    else if (w->minimumSize() != w->maximumSize())
        w->showMaximized();
}

void HxFramelessHelper::classBegin() { }

// Declared inside a Window, the helper's parent is the window's content item.
void HxFramelessHelper::componentComplete()
{
    // A window already set through the property takes precedence over the search below.
    if (window())
        return;
    for (QObject *o = parent(); o; o = o->parent()) {
        if (auto *w = qobject_cast<QQuickWindow *>(o)) {
            setWindow(w);
            return;
        }
        // An item that is not in a window yet does not stop the search; it goes on to the next
        // QObject parent.
        if (auto *item = qobject_cast<QQuickItem *>(o)) {
            if (item->window()) {
                setWindow(item->window());
                return;
            }
        }
    }
    qCWarning(lcFramelessHelper) << "no window to drag: set the helper's window";
}

bool HxFramelessHelper::eventFilter(QObject *watched, QEvent *event)
{
    Q_D(HxFramelessHelper);
    if (watched != d->window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A maximised window is not dragged, but the double click below has no such check, so it
        // can restore one.
        if (me->button() == Qt::LeftButton && d->window->visibility() != QWindow::Maximized
            && d->startsDrag(me->localPos())) {
            d->dragging = true;
            d->pressGlobal = me->globalPos();
            d->pressWindowPos = d->window->position();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Global coordinates are used because local ones shift as the window itself moves. With
        // the window at (100, 200) and a press at (500, 300), moving to (530, 310) puts the window
        // at (130, 210).
        if (d->dragging && (me->buttons() & Qt::LeftButton))
            d->window->setPosition(d->pressWindowPos + me->globalPos() - d->pressGlobal);
        break;
    }
    case QEvent::MouseButtonRelease:
        d->dragging = false;
        break;
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && d->startsDrag(me->localPos()))
            toggleMaximized();
        break;
    }
    default:
        break;
    }
    // Every event is passed on, even one that starts a drag, so the items under the pointer still
    // receive it.
    return false;
}
