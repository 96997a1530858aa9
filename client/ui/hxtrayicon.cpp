/*
 * Shows the tray icon and turns cursor positions into hover and leave signals. The GUI thread
 * hands the icon's rectangle to the tracker thread through setArea(), and a timer renews it while
 * the icon is shown. The tracker compares the cursor with its copy and posts a callback to the
 * icon when the cursor crosses the edge. The two static functions derive the panel's place from
 * the primary screen's full and available geometry.
 */
#include "hxtrayicon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcTrayIcon, "Hx.TrayIcon")

// Reads the cursor over its own X connection, so the GUI thread is never
// touched from here; reports go back as queued calls.
class HxTrayHoverTracker : public QThread
{
public:
    explicit HxTrayHoverTracker(HxTrayIcon *icon)
        : m_icon(icon)
    {
    }
    ~HxTrayHoverTracker() override
    {
        qCDebug(lcTrayIcon) << "~HxTrayHoverTracker";
        {
            QMutexLocker locker(&m_mutex);
            m_stop = true;
            m_wake.wakeAll();
        }
        // The lock has to be released by now, or run() could not take it again to see m_stop.
        // Joining here keeps the mutex and the wait condition alive while the thread still uses
        // them.
        wait(5000);
        qCDebug(lcTrayIcon) << "~HxTrayHoverTracker ok ";
    }
    void setArea(const QRect &area)
    {
        QMutexLocker locker(&m_mutex);
        m_area = area;
    }
    // Both callbacks must be set before start(), since run() uses them without the lock. They are
    // run in the thread of m_icon.
    std::function<void(int, int)> hover;
    std::function<void()> leave;

protected:
    void run() override
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        // A failed connection is still an object that must be disconnected. Without an X server
        // the thread ends here and no hover is reported.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        bool hovering = false;
        QMutexLocker locker(&m_mutex);
        while (!m_stop) {
            // The wait gives up the mutex while it sleeps, which lets setArea() in, and wakeAll()
            // ends it early at shutdown.
            m_wake.wait(&m_mutex, 100);
            if (m_stop)
                break;
            // Work on a copy with the mutex released, so that a slow answer from the X server does
            // not hold up setArea() on the GUI thread.
            const QRect area = m_area;
            locker.unlock();
            xcb_query_pointer_reply_t *pointer
                = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
            if (pointer) {
                const QPoint at(pointer->root_x, pointer->root_y);
                // xcb leaves the reply to the caller to free; the position has been copied out
                // first.
                free(pointer);
                // An invalid area counts as outside, so hiding the icon under the cursor leads to
                // a leave report.
                const bool inside = area.isValid() && area.contains(at);
                // Only crossings are reported. With an area covering x 100 to 123 and the cursor
                // inside its height, polls at x 90, 105, 110 and 130 give one hover at 105 and one
                // leave at 130.
                if (inside && !hovering)
                    QMetaObject::invokeMethod(m_icon, [this, at] { hover(at.x(), at.y()); });
                else if (!inside && hovering)
                    QMetaObject::invokeMethod(m_icon, [this] { leave(); });
                hovering = inside;
            }
            locker.relock();
        }
        xcb_disconnect(connection);
    }

private:
    HxTrayIcon *m_icon;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QRect m_area;
    bool m_stop = false;
};

namespace {

QIcon clientIcon()
{
    QIcon icon(QStringLiteral(":/MivonLiveTV.ico"));
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x1e, 0x88, 0xe5));
    return QIcon(pixmap);
}

} // namespace

HxTrayIcon::HxTrayIcon(QQuickWindow *updateWindow, QQuickWindow *trayWindow, QObject *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(clientIcon(), this))
    , m_tracker(new HxTrayHoverTracker(this))
    , m_geometryTimer(new QTimer(this))
    , m_updateWindow(updateWindow)
    , m_trayWindow(trayWindow)
{
    m_tracker->hover = [this](int x, int y) { onHover(x, y); };
    m_tracker->leave = [this] { onLeave(); };
    m_tracker->start();
    // The icon may move as the panel rearranges its items.
    m_geometryTimer->setInterval(1000);
    connect(m_geometryTimer, &QTimer::timeout, this, &HxTrayIcon::refreshGeometry);
    // Nobody can connect to the new object before the constructor returns, so the first report has
    // to come later.
    QTimer::singleShot(300, this, &HxTrayIcon::slotTrayIconCreated);
}

HxTrayIcon::~HxTrayIcon()
{
    qCDebug(lcTrayIcon) << "~HxTrayIcon";
    m_icon->hide();
    // Joins the thread while this object is still whole, because run() posts calls to it.
    m_tracker.reset();
    qCDebug(lcTrayIcon) << "~HxTrayIcon ok ";
}

void HxTrayIcon::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(lcTrayIcon) << "no notification area: the tray icon is not shown";
        return;
    }
    m_icon->show();
    m_geometryTimer->start();
    refreshGeometry();
}

void HxTrayIcon::hide()
{
    m_icon->hide();
    m_geometryTimer->stop();
    m_tracker->setArea(QRect());
}

bool HxTrayIcon::isVisible() const
{
    return m_icon->isVisible();
}

QRect HxTrayIcon::iconGeometry() const
{
    return m_icon->geometry();
}

void HxTrayIcon::refreshGeometry()
{
    m_tracker->setArea(m_icon->isVisible() ? m_icon->geometry() : QRect());
}

// QRect's right and bottom are the last pixels inside, hence the steps by one. On a 1920x1080
// screen at the origin with a 40 pixel panel below, free.bottom() is 1039 and the strip runs from
// (0, 1040) to (1919, 1079). With no panel or no screen the result is an empty rectangle.
QRect HxTrayIcon::taskBarRect()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    const QRect full = screen->geometry();
    const QRect free = screen->availableGeometry();
    switch (taskBarDirection()) {
    case 0:
        return QRect(full.topLeft(), QPoint(free.left() - 1, full.bottom()));
    case 1:
        return QRect(full.topLeft(), QPoint(full.right(), free.top() - 1));
    case 2:
        return QRect(QPoint(free.right() + 1, full.top()), full.bottomRight());
    default:
        return free.bottom() < full.bottom()
            ? QRect(QPoint(full.left(), free.bottom() + 1), full.bottomRight())
            : QRect();
    }
}

int HxTrayIcon::taskBarDirection()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 3;
    const QRect full = screen->geometry();
    const QRect free = screen->availableGeometry();
    // The first edge that differs wins: with panels at the left and the top the answer is 0.
    if (free.left() > full.left())
        return 0;
    if (free.top() > full.top())
        return 1;
    if (free.right() < full.right())
        return 2;
    return 3;
}

void HxTrayIcon::slotTrayIconCreated()
{
    refreshGeometry();
    Q_EMIT sigTrayCreated(taskBarRect(), taskBarDirection());
}

void HxTrayIcon::onHover(int x, int y)
{
    qCDebug(lcTrayIcon) << "WM_MOUSEHOVER ";
    // The QPointer turns null when the window is destroyed, and from then on no hover is
    // signalled.
    if (m_trayWindow)
        Q_EMIT sigHoverTray(x, y, taskBarRect(), taskBarDirection());
}

void HxTrayIcon::onLeave()
{
    qCDebug(lcTrayIcon) << "WM_MOUSELEAVE ";
    if (m_trayWindow)
        Q_EMIT sigLeaveTray();
}
