#pragma once

#include <QRect>
#include <QVector>
#include <QtGlobal>

// One top-level window of the X display as the window enumeration of the
// platform reports it.
struct HxX11TopLevel
{
    quint32 id = 0;
    // The outer rectangle on the screen, X border (or window-manager frame)
    // included, in root-window coordinates.
    QRect rect;
    // The rectangle without the invisible shadow that client-side decorated
    // windows draw round themselves (_GTK_FRAME_EXTENTS); equal to rect for
    // every other window.
    QRect visibleRect;
    // Mapped and viewable (its ancestors mapped too).
    bool visible = false;
    // X11 has no disabled top-level window: a window that refuses input
    // still receives the pointer. Always true; kept so callers read as the
    // platform's own enumeration reads.
    bool enabled = true;
    // Iconified: ICCCM WM_STATE Iconic or _NET_WM_STATE_HIDDEN.
    bool minimised = false;
    // _NET_WM_STATE holds both _NET_WM_STATE_MAXIMIZED_VERT and _HORZ.
    bool maximised = false;
};

// The top-level windows of the display ($DISPLAY), topmost first.
//
// With a window manager the list is _NET_CLIENT_LIST_STACKING reversed, each
// client measured by its frame (the child of the root that holds it);
// without one it is the root window's children from query_tree, reversed.
// Every window is listed, hidden ones too, so that the caller filters as the
// platform's enumeration lets it filter. The requests for all windows are
// sent before the first reply is read: one round trip per kind of request,
// not one per window.
//
// GUI thread of a process with a QGuiApplication; without a display the list
// is empty and workArea() is the null rectangle.
class HxX11WindowList
{
public:
    static QVector<HxX11TopLevel> topLevelWindows();

    // The desktop's work area (the screen without docks and panels):
    // _NET_WORKAREA of the current desktop, else the root window's rectangle.
    static QRect workArea();

    HxX11WindowList() = delete;
};
