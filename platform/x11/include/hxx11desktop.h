#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

// One top-level window of the X display as a window list shows it.
struct HxX11TopLevel
{
    quint32 window = 0;
    // The outer rectangle on the screen: the window manager's frame round the
    // window when there is one (_NET_FRAME_EXTENTS), the X border included.
    QRect rect;
    // The rectangle the user sees: `rect` without the invisible shadow that
    // client-side decorations draw round themselves (_GTK_FRAME_EXTENTS).
    QRect bounds;
    // Mapped and viewable (its ancestors mapped too); an input-only window
    // never is.
    bool visible = false;
    // X11 has no disabled top-level window: a window that refuses input still
    // receives the pointer. Always true; kept so callers read as the
    // platform's own enumeration reads.
    bool enabled = true;
    // Iconified: ICCCM WM_STATE Iconic or _NET_WM_STATE_HIDDEN.
    bool minimised = false;
    // Both maximised states of _NET_WM_STATE are set.
    bool maximized = false;
};

// The desktop of the X display ($DISPLAY): its top-level windows, its work
// area and the pointer.
//
// All requests of one call are sent before the first reply is read, so a list
// of many windows costs a few round trips, not some per window.
//
// Any thread; the process has one connection of its own. Without a display
// every function reports nothing.
class HxX11Desktop
{
public:
    // The visible, not minimised top-level windows, topmost first: the
    // window manager's _NET_CLIENT_LIST_STACKING reversed, or, without a
    // window manager, the children of the root window from the top down.
    static QList<HxX11TopLevel> topLevelWindows();

    // Every top-level window in the same order, hidden and minimised ones
    // too, so that a caller filters as the platform's enumeration lets it.
    static QList<HxX11TopLevel> allTopLevelWindows();

    // The work area of the current desktop (_NET_WORKAREA), else the screen.
    // An empty rectangle without a display.
    static QRect workArea();

    // The pointer on the screen; false without a display.
    static bool cursorPos(QPoint *pos);

    HxX11Desktop() = delete;
};
