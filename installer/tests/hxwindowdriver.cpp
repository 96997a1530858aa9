/*
 * Runs xdotool once per question or action and parses the text it prints, keeping nothing between
 * calls. findWindow searches by process id and asks geometryOf about each hit; a caller passes
 * such a rectangle to click, which adds its corner to turn window coordinates into screen ones.
 */
#include "hxwindowdriver.h"

#include <QProcess>

namespace HxWindowDriver {

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // If the program cannot start, the output below is empty, which callers see as no window or a
    // rectangle of size zero.
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QRect geometryOf(const QString &window)
{
    QRect rect;
    for (const QString &line :
         xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
             .split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char('='), 1);
        // The move calls keep the size and the set calls keep the corner, so the lines may come in
        // any order.
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value.toInt());
    }
    return rect;
}

QString findWindow(qint64 pid, const QSize &size)
{
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (geometryOf(id).size() == size)
            return id;
    }
    return QString();
}

void click(const QRect &window, int x, int y)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(window.x() + x),
             QString::number(window.y() + y), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace HxWindowDriver
