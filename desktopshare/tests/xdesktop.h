#pragma once

// What the desktop-share tests do from outside the windows under test: the
// pointer and keys through xdotool, window geometry through xwininfo, and a
// second X client that tries to take Escape for itself.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace xdesktop {

inline bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

inline bool moveTo(const QPoint &p)
{
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
}

inline bool clickAt(const QPoint &p, int button = 1)
{
    return moveTo(p) && xdotool({"click", QString::number(button)});
}

inline bool clickOn(const QWidget *widget)
{
    return clickAt(widget->mapToGlobal(widget->rect().center()));
}

inline bool drag(const QPoint &from, const QPoint &to)
{
    return moveTo(from) && xdotool({"mousedown", "1"}) && moveTo((from + to) / 2) && moveTo(to)
        && xdotool({"mouseup", "1"});
}

inline bool key(const QString &name)
{
    return xdotool({"key", name});
}

// The window's place and size as the X server has it; null when unknown.
inline QRect geometryOf(WId window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    if (!xwininfo.waitForFinished(5000) || xwininfo.exitCode() != 0)
        return {};
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    auto field = [&](const char *name) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    if (!out.contains(QLatin1String("IsViewable")))
        return {};
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// What the screen shows at a point, whoever draws it.
inline QColor screenPixel(const QPoint &p)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixelColor(0, 0);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Another program on the display. It can try to take Escape itself, which X
// refuses while someone else holds it, and it sees the presses it took.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 0xff1b);
        m_escape = codes ? codes[0] : 0;
        free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool grabEscape()
    {
        xcb_generic_error_t *error
            = xcb_request_check(m_connection,
                                xcb_grab_key_checked(m_connection, 1, m_root, 0, m_escape,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return m_escape && !error;
    }
    void releaseEscape()
    {
        xcb_ungrab_key(m_connection, m_escape, m_root, 0);
        xcb_flush(m_connection);
    }
    // Reads what arrived so far; true once an Escape press was among it.
    bool sawEscape()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & ~0x80) == XCB_KEY_PRESS
                && reinterpret_cast<xcb_key_press_event_t *>(event)->detail == m_escape)
                m_saw = true;
            free(event);
        }
        return m_saw;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_escape = 0;
    bool m_saw = false;
};

} // namespace xdesktop
