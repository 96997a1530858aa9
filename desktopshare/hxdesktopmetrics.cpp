/*
 * Measures the screens through Qt and lists other windows through HxX11Desktop. Sizes from Qt are
 * logical and are multiplied by ratio to give device pixels; without a primary screen the
 * rectangles are empty.
 */
#include "hxdesktopmetrics.h"

#include <hxx11desktop.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>

namespace HxDesktopMetrics {

int ratio()
{
    // The conversion to int drops the fraction: 1.5 gives 1 and 2.75 gives 2.
    return qMax(1, int(qApp ? qApp->devicePixelRatio() : 1.0));
}

QRect screenRect()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const int r = ratio();
    return QRect(0, 0, screen->geometry().width() * r, screen->geometry().height() * r);
}

QRect desktopRect()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const int r = ratio();
    const QSize size = screen->virtualGeometry().size();
    return QRect(0, 0, size.width() * r, size.height() * r);
}

QPoint windowTopLeft(const QWidget *window)
{
    return window->frameGeometry().topLeft();
}

QList<QRect> candidateWindows()
{
    // A version text that is not a whole number reads as 0.
    const bool withoutShadows = QSysInfo::productVersion().toInt() > 7;
    QList<QRect> rects;
    QRect workArea;
    for (const HxX11TopLevel &window : HxX11Desktop::topLevelWindows()) {
        QRect rect = withoutShadows ? window.bounds : window.rect;
        if (window.maximized) {
            // The work area is asked for at the first maximised window and then reused for the
            // others in this call.
            if (workArea.isNull())
                workArea = HxX11Desktop::workArea();
            rect = workArea;
        }
        rects << rect;
    }
    return rects;
}

} // namespace HxDesktopMetrics
