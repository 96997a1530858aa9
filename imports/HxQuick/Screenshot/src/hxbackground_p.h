#pragma once

#include "hxbackground.h"
#include "hxscreenshotglobal.h"

#include <QCursor>
#include <QPointer>
#include <QRect>
#include <QVector>

class QxtGlobalShortcut;
class QQuickWindow;

class HxBackgroundPrivate
{
public:
    explicit HxBackgroundPrivate(HxBackground *q);

    void grab();
    void snapAt(const QPoint &cursor);
    void snapTo(const QRect &rect);
    QRect snappedArea(const QPoint &cursor) const;
    void holdEscape(bool hold);

    HxBackground *const q_ptr;
    Q_DECLARE_PUBLIC(HxBackground)
    QRect grabRect;
    QRect snapped;
    QPoint cursorPoint;
    QSize capturedWindowSize {-1, -1};
    QSize capturingWindowSize {-1, -1};
    QPoint startPoint;
    QPoint endPoint;
    HxPicture darkened;
    HxPicture originPainting;
    bool pressed = false;
    bool isCapturerVisible = false;
    bool escapeEnabled = true;
    QCursor cursor;
    QxtGlobalShortcut *escape = nullptr;
    QPointer<QQuickWindow> window;
    QMetaObject::Connection windowShown;
};

// The top-level windows of the desktop, topmost first, in screen device
// pixels: what a click can choose. One list for the process, refilled by
// each new background.
namespace HxWindowList {
const QVector<QRect> &windows();
void refill();
} // namespace HxWindowList
