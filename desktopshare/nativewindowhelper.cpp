/*
 * Gives a frameless window the moving, resizing and maximizing by mouse that a window frame would
 * otherwise supply. The event filter hit-tests the mouse position; a press on a border or the
 * caption goes to the window manager, and if that declines, the helper follows the mouse itself
 * until the release. State changes of the window arrive separately and set the maximized geometry
 * or bring the earlier one back. An optional tester supplies the margins, the overhang and the
 * decision what is caption.
 */
#include "nativewindowhelper.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

Q_LOGGING_CATEGORY(lcNativeWindow, "Hx.NativeWindowHelper")

namespace {

bool isEdge(FramelessHit hit)
{
    return hit != FramelessHit::Client && hit != FramelessHit::Caption;
}

Qt::Edges edgesOf(FramelessHit hit)
{
    switch (hit) {
    case FramelessHit::Left:
        return Qt::LeftEdge;
    case FramelessHit::Right:
        return Qt::RightEdge;
    case FramelessHit::Top:
        return Qt::TopEdge;
    case FramelessHit::Bottom:
        return Qt::BottomEdge;
    case FramelessHit::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case FramelessHit::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case FramelessHit::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case FramelessHit::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

Qt::CursorShape cursorOf(FramelessHit hit)
{
    switch (hit) {
    case FramelessHit::Left:
    case FramelessHit::Right:
        return Qt::SizeHorCursor;
    case FramelessHit::Top:
    case FramelessHit::Bottom:
        return Qt::SizeVerCursor;
    case FramelessHit::TopLeft:
    case FramelessHit::BottomRight:
        return Qt::SizeFDiagCursor;
    // TopRight and BottomLeft share this cursor; hover asks for borders only, so Client and
    // Caption do not get here.
    default:
        return Qt::SizeBDiagCursor;
    }
}

// Zero counts as not set, so a tester cannot switch a border off by returning 0.
int marginOr(int margin, int fallback)
{
    return margin > 0 ? margin : fallback;
}

// One side of a resize drag: the moving edge follows the mouse, the size
// stays within its limits and the opposite edge stays where it was.
void dragEdge(int delta, bool leading, int minimum, int maximum, int *start, int *length)
{
    // With start 100, length 300 and a leading delta of 50, the end stays at 400, the length
    // becomes 250 and the start 150. A minimum of 280 would stop it at length 280 and start 120.
    const int end = *start + *length;
    const int wanted = leading ? *length - delta : *length + delta;
    *length = qBound(minimum, wanted, maximum);
    if (leading)
        *start = end - *length;
}

} // namespace

FramelessHit framelessHitTest(const FramelessHitQuery &q,
                              const std::function<bool(const QPoint &)> &isCaption)
{
    // The position comes in device pixels and is compared with a logical frame: 301 at ratio 2
    // becomes 150.
    const qreal ratio = q.devicePixelRatio > 0 ? q.devicePixelRatio : 1.0;
    const int x = int(std::trunc(q.screenPos.x() / ratio));
    const int y = int(std::trunc(q.screenPos.y() / ratio));
    const QRect &g = q.frameGeometry;
    const int left = marginOr(q.resizeMargins.left(), FramelessFrameSize);
    const int right = marginOr(q.resizeMargins.right(), FramelessFrameSize);
    const int top = marginOr(q.resizeMargins.top(), FramelessFrameSize);
    const int bottom = marginOr(q.resizeMargins.bottom(), FramelessFrameSize);
    // QRect::right() is the last pixel inside, so a frame from 100 with width 400 ends at 499;
    // margins of 8 then make 100 to 107 the left border and 492 to 499 the right one.
    const bool onLeft = x < g.left() + left;
    const bool onRight = g.right() - right < x;
    const bool onTop = y < g.top() + top;
    const bool onBottom = g.bottom() - bottom < y;
    const bool wide = q.minimumSize.width() < q.maximumSize.width();
    const bool tall = q.minimumSize.height() < q.maximumSize.height();
    // In a window too small for both margins a point can lie in two opposite borders; it then
    // counts as in neither.
    const bool horizontal = onLeft != onRight;
    const bool vertical = onTop != onBottom;
    if (horizontal && vertical) {
        // A corner needs both directions to be resizable. Otherwise it is Client, not a single
        // edge or caption, so the border of a fixed-size window neither resizes nor moves it.
        if (!wide || !tall)
            return FramelessHit::Client;
        if (onTop)
            return onLeft ? FramelessHit::TopLeft : FramelessHit::TopRight;
        return onLeft ? FramelessHit::BottomLeft : FramelessHit::BottomRight;
    }
    if (horizontal)
        return wide ? (onLeft ? FramelessHit::Left : FramelessHit::Right) : FramelessHit::Client;
    if (vertical)
        return tall ? (onTop ? FramelessHit::Top : FramelessHit::Bottom) : FramelessHit::Client;
    const QPoint inWindow(x - g.left(), y - g.top());
    return !isCaption || isCaption(inWindow) ? FramelessHit::Caption : FramelessHit::Client;
}

QRect framelessMaximizedGeometry(const QPoint &cursor, const QList<QScreen *> &screens, QScreen *own,
                                 const QMargins &overhang, QScreen **chosen)
{
    QScreen *screen = nullptr;
    for (QScreen *candidate : screens) {
        if (candidate->availableGeometry().contains(cursor))
            screen = candidate;
    }
    // The cursor may be over a taskbar, which availableGeometry leaves out; the window's own
    // screen serves then.
    if (!screen)
        screen = own;
    if (chosen)
        *chosen = screen;
    if (!screen)
        return {};
    // An available area of 1920 x 1040 at the origin with an overhang of 3 on each side gives 1926
    // x 1046 at (-3, -3).
    return screen->availableGeometry().marginsAdded(overhang);
}

class NativeWindowHelperPrivate
{
public:
    FramelessHit hitAt(const QPointF &globalPos) const
    {
        const qreal ratio = window->devicePixelRatio();
        // hitTest divides by the ratio again, so the logical position is scaled up first.
        return q->hitTest((globalPos * ratio).toPoint());
    }
    // A widget's window is placed through the widget, which then knows its
    // new geometry and state at once, not only when the server reports it.
    QWidget *widget() const { return QWidget::find(window->winId()); }
    void setGeometry(const QRect &geometry);
    void toggleMaximized();
    bool press(QMouseEvent *event);
    void drag(const QPoint &globalPos);
    void hover(FramelessHit hit);
    bool doubleClick(FramelessHit hit);
    void stateChanged(Qt::WindowState state);

    NativeWindowHelper *q;
    QWindow *window;
    // May be null. It is not deleted here, so it has to live as long as the helper uses it.
    NativeWindowTester *tester;
    // A move or resize the helper carries out itself.
    bool dragging = false;
    FramelessHit dragHit = FramelessHit::Client;
    QPoint dragOrigin;
    QRect dragStartGeometry;
    // The window's own cursor while a border shows the resize cursor.
    bool cursorOverridden = false;
    QCursor savedCursor;
    // Valid only between maximizing and the return to normal.
    QRect normalGeometry;
};

void NativeWindowHelperPrivate::setGeometry(const QRect &geometry)
{
    if (QWidget *w = widget())
        w->setGeometry(geometry);
    else
        window->setGeometry(geometry);
}

void NativeWindowHelperPrivate::toggleMaximized()
{
    if (QWidget *w = widget())
        w->setWindowState(w->windowState() ^ Qt::WindowMaximized);
    else
        window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);
}

bool NativeWindowHelperPrivate::press(QMouseEvent *event)
{
    const FramelessHit hit = hitAt(event->screenPos());
    if (event->button() != Qt::LeftButton || hit == FramelessHit::Client)
        return false;
    // Both calls return false where the platform cannot do it; only then does the helper track the
    // mouse itself.
    const bool system
        = hit == FramelessHit::Caption ? window->startSystemMove() : window->startSystemResize(edgesOf(hit));
    if (!system) {
        qCDebug(lcNativeWindow) << "the window manager does not move or resize; the helper does";
        dragging = true;
        dragHit = hit;
        dragOrigin = event->screenPos().toPoint();
        dragStartGeometry = window->geometry();
    }
    return true;
}

void NativeWindowHelperPrivate::drag(const QPoint &globalPos)
{
    // Each step is worked out from the geometry at the press, not from the last step, so holding a
    // size at its limit does not shift the edge against the mouse afterwards.
    const QPoint delta = globalPos - dragOrigin;
    QRect g = dragStartGeometry;
    if (dragHit == FramelessHit::Caption) {
        setGeometry(g.translated(delta));
        return;
    }
    const Qt::Edges edges = edgesOf(dragHit);
    int x = g.x(), y = g.y(), w = g.width(), h = g.height();
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        dragEdge(delta.x(), edges & Qt::LeftEdge, window->minimumWidth(), window->maximumWidth(), &x, &w);
    if (edges & (Qt::TopEdge | Qt::BottomEdge))
        dragEdge(delta.y(), edges & Qt::TopEdge, window->minimumHeight(), window->maximumHeight(), &y, &h);
    setGeometry(QRect(x, y, w, h));
}

void NativeWindowHelperPrivate::hover(FramelessHit hit)
{
    if (isEdge(hit)) {
        // Saved only on entering a border. Saving again on the way from one border to the next
        // would store a resize cursor as the window's own.
        if (!cursorOverridden)
            savedCursor = window->cursor();
        cursorOverridden = true;
        window->setCursor(cursorOf(hit));
    } else if (cursorOverridden) {
        cursorOverridden = false;
        window->setCursor(savedCursor);
    }
}

bool NativeWindowHelperPrivate::doubleClick(FramelessHit hit)
{
    if (hit == FramelessHit::Client)
        return false;
    // Maximizing changes both dimensions, so a window fixed in either direction is left alone.
    // Double clicks on borders are swallowed without effect.
    const bool resizable = window->minimumWidth() < window->maximumWidth()
        && window->minimumHeight() < window->maximumHeight();
    if (hit == FramelessHit::Caption && resizable)
        toggleMaximized();
    return true;
}

void NativeWindowHelperPrivate::stateChanged(Qt::WindowState state)
{
    if (state == Qt::WindowMaximized) {
        normalGeometry = window->geometry();
        const QMargins overhang = tester ? tester->maximizeOverhang() : QMargins();
        QScreen *screen = nullptr;
        const QRect g = framelessMaximizedGeometry(QCursor::pos(), QGuiApplication::screens(),
                                                   window->screen(), overhang, &screen);
        if (screen && screen != window->screen())
            window->setScreen(screen);
        // Empty when no screen was found; the geometry then stays as it is.
        if (!g.isEmpty())
            setGeometry(g);
    } else if (state == Qt::WindowNoState && normalGeometry.isValid()) {
        // The stored value is cleared as it is used, so a later return to normal, such as after
        // minimizing, does not move the window again.
        setGeometry(std::exchange(normalGeometry, QRect()));
    }
}

NativeWindowHelper::NativeWindowHelper(QWindow *window, NativeWindowTester *tester)
    : QObject(window)
    , d_ptr(new NativeWindowHelperPrivate {this, window, tester})
{
    // Without a window, or for one that is not frameless, the helper stays idle. The flag is read
    // only here, so it must be set before the helper is created.
    if (!window || !(window->flags() & Qt::FramelessWindowHint))
        return;
    window->installEventFilter(this);
    connect(window, &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { d_func()->stateChanged(state); });
}

NativeWindowHelper::~NativeWindowHelper() = default;

// Takes device pixels and needs a window. Size limits, margins and frame are read on each call, so
// changes to them count at once.
FramelessHit NativeWindowHelper::hitTest(const QPoint &screenPos) const
{
    Q_D(const NativeWindowHelper);
    FramelessHitQuery query;
    query.screenPos = screenPos;
    query.devicePixelRatio = d->window->devicePixelRatio();
    query.frameGeometry = d->window->frameGeometry();
    query.resizeMargins = d->tester ? d->tester->resizeMargins() : QMargins();
    query.minimumSize = d->window->minimumSize();
    query.maximumSize = d->window->maximumSize();
    NativeWindowTester *tester = d->tester;
    return framelessHitTest(query, [tester](const QPoint &pos) { return !tester || tester->isCaption(pos); });
}

bool NativeWindowHelper::eventFilter(QObject *watched, QEvent *event)
{
    Q_D(NativeWindowHelper);
    if (watched != d->window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return d->press(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (d->dragging) {
            d->drag(move->screenPos().toPoint());
            return true;
        }
        // The cursor is left alone while a button is down. The move itself still goes on to the
        // window.
        if (move->buttons() == Qt::NoButton)
            d->hover(d->hitAt(move->screenPos()));
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (!d->dragging)
            return false;
        // Only a release that ends the helper's own drag is withheld from the window.
        d->dragging = false;
        return true;
    case QEvent::MouseButtonDblClick:
        return d->doubleClick(d->hitAt(static_cast<QMouseEvent *>(event)->screenPos()));
    default:
        return false;
    }
}
