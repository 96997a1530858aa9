#pragma once

#include <QImage>
#include <QRect>
#include <QtGlobal>

// Windows of the X display ($DISPLAY) as the desktop share sees them.
//
// A window's rectangle is that of its top-level window on the screen: the
// window itself when no window manager runs, otherwise the frame that the
// window manager put round it (found by walking up the window tree to the
// child of the root window). It is the outer rectangle, X border included,
// in root-window (screen) coordinates: position by translate_coordinates,
// size by get_geometry.
//
// All functions may be called from the GUI thread of a process with a
// QGuiApplication; without a display they report failure.
class HxX11Window
{
public:
    // false when there is no display, the window does not exist (any more)
    // or its geometry cannot be read; *rect is left alone then.
    static bool windowRect(quint32 window, QRect *rect);

    // The pixels of `area` of the screen, as QImage::Format_ARGB32 (bytes
    // B, G, R, A on this machine) whatever depth the screen has; parts
    // outside the screen are black. A null image without a screen.
    static QImage grabScreen(const QRect &area);

    HxX11Window() = delete;
};
