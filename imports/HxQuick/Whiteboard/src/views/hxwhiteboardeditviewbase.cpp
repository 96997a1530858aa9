/*
 * Stores which item view and which tool view an edit layer works with. Both are held by reference
 * only, and each setter emits its signal after storing, just when the pointer differs.
 */
#include "hxwhiteboardeditviewbase.h"

#include "hxwhiteboarditemviewbase.h"
#include "hxwhiteboardtoolviewbase.h"

#include <QPointer>

// The layer owns neither view. QPointer turns null when its view is destroyed, so the getters then
// return null and callers need to check.
class HxWhiteboardEditViewBasePrivate
{
public:
    QPointer<HxWhiteboardItemViewBase> itemView;
    QPointer<HxWhiteboardToolViewBase> toolView;
};

HxWhiteboardEditViewBase::HxWhiteboardEditViewBase(QQuickItem *parent)
    : QQuickItem(parent)
    , d_ptr(new HxWhiteboardEditViewBasePrivate)
{
}

HxWhiteboardEditViewBase::~HxWhiteboardEditViewBase() = default;

HxWhiteboardItemViewBase *HxWhiteboardEditViewBase::itemView() const
{
    Q_D(const HxWhiteboardEditViewBase);
    return d->itemView;
}

void HxWhiteboardEditViewBase::setItemView(HxWhiteboardItemViewBase *view)
{
    Q_D(HxWhiteboardEditViewBase);
    // Null is a valid argument and clears the reference.
    if (d->itemView == view)
        return;
    d->itemView = view;
    emit itemViewChanged();
}

HxWhiteboardToolViewBase *HxWhiteboardEditViewBase::toolView() const
{
    Q_D(const HxWhiteboardEditViewBase);
    return d->toolView;
}

void HxWhiteboardEditViewBase::setToolView(HxWhiteboardToolViewBase *view)
{
    Q_D(HxWhiteboardEditViewBase);
    if (d->toolView == view)
        return;
    d->toolView = view;
    emit toolViewChanged();
}
