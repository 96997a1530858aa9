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
    // Both maximised states of _NET_WM_STATE are set.
    bool maximized = false;
};

// The desktop of the X display ($DISPLAY) as the desktop share sees it.
//
// X has no notion of a disabled top-level window: every window listed counts
// as enabled. A window is minimised when its WM_STATE is Iconic or its
// _NET_WM_STATE holds _NET_WM_STATE_HIDDEN; it is visible when it is mapped
// and viewable (an input-only window never is).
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

    // The work area of the current desktop (_NET_WORKAREA), else the screen.
    // An empty rectangle without a display.
    static QRect workArea();

    // The pointer on the screen; false without a display.
    static bool cursorPos(QPoint *pos);

    HxX11Desktop() = delete;
};
