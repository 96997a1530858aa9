/*
 * Keeps the current tool, links to the edit and item views, and one properties object per drawing
 * tool. The constructor creates the properties objects once and the getters hand out the same
 * pointers from then on, while the setters store a new value and signal only when it differs from
 * the old one. No drawing happens here; this class just holds what others read.
 */
#include "hxwhiteboardtoolviewbase.h"

#include "hxwhiteboardeditviewbase.h"
#include "hxwhiteboarditemproperties.h"
#include "hxwhiteboarditemviewbase.h"
#include "hxwhiteboardtextproperties.h"

#include <QPointer>

class HxWhiteboardToolViewBasePrivate
{
public:
    // QPointer turns null by itself when the view is destroyed, so the getter cannot return a
    // dangling pointer. No change signal is sent in that case.
    QPointer<HxWhiteboardEditViewBase> editView;
    QPointer<HxWhiteboardItemViewBase> itemView;
    HxWhiteboardToolViewBase::Tool currentTool = HxWhiteboardToolViewBase::SelectTool;
    // Set once in the constructor and not replaced afterwards, which the CONSTANT properties in
    // the header rely on. The select tool has no entry.
    HxWhiteboardProperties *pencil = nullptr;
    HxWhiteboardProperties *highlighter = nullptr;
    HxWhiteboardProperties *eraser = nullptr;
    HxWhiteboardProperties *arrow = nullptr;
    HxWhiteboardProperties *ellipse = nullptr;
    HxWhiteboardProperties *rectangle = nullptr;
    HxWhiteboardProperties *lineSegment = nullptr;
    HxWhiteboardProperties *text = nullptr;
};

HxWhiteboardToolViewBase::HxWhiteboardToolViewBase(QQuickItem *parent)
    : QQuickItem(parent)
    , d_ptr(new HxWhiteboardToolViewBasePrivate)
{
    Q_D(HxWhiteboardToolViewBase);
    d->pencil = new HxWhiteboardItemProperties(this);
    d->highlighter = new HxWhiteboardItemProperties(this);
    d->eraser = new HxWhiteboardItemProperties(this);
    d->arrow = new HxWhiteboardItemProperties(this);
    d->ellipse = new HxWhiteboardItemProperties(this);
    d->rectangle = new HxWhiteboardItemProperties(this);
    d->lineSegment = new HxWhiteboardItemProperties(this);
    // The eraser and the text tool get a starting width here; the other tools keep the default of
    // their properties class.
    d->eraser->setWidth(8.0);
    d->text = new HxWhiteboardTextProperties(this);
    // The text tool's width is the font's pixel size.
    d->text->setWidth(14.0);
}

// Defaulted here, where the private class is complete, as QScopedPointer needs to delete it.
HxWhiteboardToolViewBase::~HxWhiteboardToolViewBase() = default;

HxWhiteboardEditViewBase *HxWhiteboardToolViewBase::editView() const
{
    Q_D(const HxWhiteboardToolViewBase);
    return d->editView;
}

void HxWhiteboardToolViewBase::setEditView(HxWhiteboardEditViewBase *view)
{
    Q_D(HxWhiteboardToolViewBase);
    if (d->editView == view)
        return;
    // Stored before the signal, so a handler that reads the property back gets the new view. Null
    // is accepted and unlinks the view.
    d->editView = view;
    emit editViewChanged();
}

HxWhiteboardItemViewBase *HxWhiteboardToolViewBase::itemView() const
{
    Q_D(const HxWhiteboardToolViewBase);
    return d->itemView;
}

void HxWhiteboardToolViewBase::setItemView(HxWhiteboardItemViewBase *view)
{
    Q_D(HxWhiteboardToolViewBase);
    if (d->itemView == view)
        return;
    d->itemView = view;
    emit itemViewChanged();
}

HxWhiteboardToolViewBase::Tool HxWhiteboardToolViewBase::currentTool() const
{
    Q_D(const HxWhiteboardToolViewBase);
    return d->currentTool;
}

void HxWhiteboardToolViewBase::setCurrentTool(Tool tool)
{
    Q_D(HxWhiteboardToolViewBase);
    // Ends a two-way binding in QML, where writing the same tool back must not signal again.
    if (d->currentTool == tool)
        return;
    d->currentTool = tool;
    emit currentToolChanged();
}

// Defines one const getter per tool; a new tool needs a field, its creation in the constructor and
// a line below.
#define HX_TOOL_PROPERTIES(getter, field)                                                                    \
    HxWhiteboardProperties *HxWhiteboardToolViewBase::getter() const                                         \
    {                                                                                                        \
        Q_D(const HxWhiteboardToolViewBase);                                                                 \
        return d->field;                                                                                     \
    }

HX_TOOL_PROPERTIES(pencilProperties, pencil)
HX_TOOL_PROPERTIES(highlighterProperties, highlighter)
HX_TOOL_PROPERTIES(eraserProperties, eraser)
HX_TOOL_PROPERTIES(arrowProperties, arrow)
HX_TOOL_PROPERTIES(ellipseProperties, ellipse)
HX_TOOL_PROPERTIES(rectangleProperties, rectangle)
HX_TOOL_PROPERTIES(lineSegmentProperties, lineSegment)
HX_TOOL_PROPERTIES(textProperties, text)
#undef HX_TOOL_PROPERTIES
