#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// A program's windows under the test's X server, seen and driven from outside
// with xdotool, as a user's pointer would.
namespace HxWindowDriver {

// xdotool's standard output.
QString xdotool(const QStringList &arguments);
QRect geometryOf(const QString &window);
// The visible window of that process with that size; empty if none.
QString findWindow(qint64 pid, const QSize &size);
// A left click at (x, y) inside the window's rectangle.
void click(const QRect &window, int x, int y);

} // namespace HxWindowDriver
