#pragma once

#include <QList>
#include <QRect>

class QWidget;

// The desktop as the share windows measure it. Rectangles named "device"
// are in device pixels, the rest in Qt's logical pixels.
namespace HxDesktopMetrics {

// The desktop's integer device-pixel ratio, at least 1.
int ratio();
// (0, 0, width, height) of the primary screen, in device pixels.
QRect screenRect();
// (0, 0, width, height) of the whole virtual desktop, in device pixels.
QRect desktopRect();
// Where a top-level window of ours stands, in logical pixels. Qt's own record
// of it, not the X server's: a move just asked for may not have reached the
// server yet when the next window is placed beside it.
QPoint windowTopLeft(const QWidget *window);
// The top-level windows a share area can snap to, topmost first, in device
// pixels: visible, not minimised; without shadows on systems newer than
// version 7; a maximised window as the work area.
QList<QRect> candidateWindows();

} // namespace HxDesktopMetrics
