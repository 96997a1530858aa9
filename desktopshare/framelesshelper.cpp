#include "framelesshelper.h"

#include "framelesshelper_p.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Deeper than any real widget tree; it only bounds the walk.
constexpr int MaximumChildDepth = 31;

} // namespace

bool FramelessHelperPrivate::isCaption(const QPoint &pos) const
{
    if (!window || captionHeight == 0 || (captionHeight > 0 && pos.y() >= captionHeight))
        return false;
    // childAt gives the deepest child: from there up to the widget's
    // direct child, an excluded widget (or any of its children) is no caption.
    QWidget *child = window->childAt(pos);
    for (int depth = 0; child && child != window && depth < MaximumChildDepth; ++depth) {
        if (captionExclusions.contains(child))
            return false;
        child = child->parentWidget();
    }
    return true;
}

void FramelessHelperPrivate::attach()
{
    if (nativeHelper || !window->windowHandle())
        return;
    nativeHelper = new NativeWindowHelper(window->windowHandle(), this);
}

FramelessHelper::FramelessHelper(QWidget *widget)
    : QObject(widget)
    , d_ptr(new FramelessHelperPrivate)
{
    Q_D(FramelessHelper);
    d->window = widget;
    widget->installEventFilter(this);
    if (widget->testAttribute(Qt::WA_WState_Created))
        d->attach();
}

FramelessHelper::~FramelessHelper()
{
    // The native helper belongs to the window and asks this object's data
    // about its borders: it must not outlive it.
    delete d_func()->nativeHelper.data();
}

void FramelessHelper::setResizeMargins(int left, int top, int right, int bottom)
{
    d_func()->margins = QMargins(left, top, right, bottom);
}

void FramelessHelper::setMaximizeOverhang(int left, int top, int right, int bottom)
{
    d_func()->overhang = QMargins(left, top, right, bottom);
}

void FramelessHelper::setCaptionHeight(int height)
{
    d_func()->captionHeight = height;
}

void FramelessHelper::addCaptionExclusion(QWidget *widget)
{
    d_func()->captionExclusions.insert(widget);
}

bool FramelessHelper::eventFilter(QObject *watched, QEvent *event)
{
    Q_D(FramelessHelper);
    if (watched == d->window && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
        d->attach();
    return false;
}
