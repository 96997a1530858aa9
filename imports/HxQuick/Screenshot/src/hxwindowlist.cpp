#include "hxbackground_p.h"

#include <hxx11desktop.h>

#include <QLoggingCategory>
#include <QSysInfo>

Q_DECLARE_LOGGING_CATEGORY(lcBackground)

namespace {

QVector<QRect> &list()
{
    static QVector<QRect> shared;
    return shared;
}

// The version of the platform read as a whole number (0 when it is not one):
// above 7 the invisible shadows round a window are not part of it.
bool excludesShadows()
{
    bool ok = false;
    const int version = QSysInfo::productVersion().toInt(&ok);
    return ok && version > 7;
}

} // namespace

namespace HxWindowList {

const QVector<QRect> &windows()
{
    return list();
}

void refill()
{
    QVector<QRect> &windows = list();
    windows.clear();
    const bool withoutShadows = excludesShadows();
    QRect workArea;
    for (const HxX11TopLevel &window : HxX11Desktop::allTopLevelWindows()) {
        if (!window.visible || !window.enabled || window.minimised)
            continue;
        QRect rect = withoutShadows ? window.bounds : window.rect;
        if (window.maximized) {
            if (workArea.isNull())
                workArea = HxX11Desktop::workArea();
            rect = workArea;
        }
        windows.append(rect);
    }
    qCDebug(lcBackground) << windows.size() << "windows to choose from";
}

} // namespace HxWindowList
