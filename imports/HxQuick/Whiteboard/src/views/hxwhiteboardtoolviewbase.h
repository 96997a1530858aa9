/*
 * Exposes the tool settings of a whiteboard to QML: which tool is current, which views it is
 * linked to, and the style of each drawing tool. The views and the current tool can be written and
 * have change signals, while the properties objects are fixed for the lifetime of the item and are
 * changed through their own members.
 */
#pragma once

#include <QQuickItem>
#include <QScopedPointer>

class HxWhiteboardEditViewBase;
class HxWhiteboardItemViewBase;
class HxWhiteboardProperties;
// Defined in the .cpp file, so its fields can change without touching this header.
class HxWhiteboardToolViewBasePrivate;

// The tool state of a whiteboard: the current tool and the colour and width
// each tool gives the nodes it makes. The tool numbers are the node types.
class HxWhiteboardToolViewBase : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(HxWhiteboardEditViewBase *editView READ editView WRITE setEditView NOTIFY editViewChanged)
    Q_PROPERTY(HxWhiteboardItemViewBase *itemView READ itemView WRITE setItemView NOTIFY itemViewChanged)
    Q_PROPERTY(Tool currentTool READ currentTool WRITE setCurrentTool NOTIFY currentToolChanged)
    Q_PROPERTY(HxWhiteboardProperties *pencilProperties READ pencilProperties CONSTANT)
    Q_PROPERTY(HxWhiteboardProperties *highlighterProperties READ highlighterProperties CONSTANT)
    Q_PROPERTY(HxWhiteboardProperties *eraserProperties READ eraserProperties CONSTANT)
    Q_PROPERTY(HxWhiteboardProperties *arrowProperties READ arrowProperties CONSTANT)
    Q_PROPERTY(HxWhiteboardProperties *ellipseProperties READ ellipseProperties CONSTANT)
    Q_PROPERTY(HxWhiteboardProperties *rectangleProperties READ rectangleProperties CONSTANT)
    Q_PROPERTY(HxWhiteboardProperties *lineSegmentProperties READ lineSegmentProperties CONSTANT)
    Q_PROPERTY(HxWhiteboardProperties *textProperties READ textProperties CONSTANT)

public:
    // QML may store any integer here, not only a named tool: the fixed
    // underlying type makes every int a value of the enum.
    enum Tool : int {
        // The numbers are written out because they double as node types; inserting or reordering a
        // tool must not shift the existing ones.
        SelectTool = 0,
        PencilTool = 1,
        HighlighterTool = 2,
        EraserTool = 3,
        ArrowTool = 4,
        EllipseTool = 5,
        RectangleTool = 6,
        LineSegmentTool = 7,
        TextTool = 8,
    };
    // Registers the names with the meta-object system, so QML can use them and debug output can
    // print them.
    Q_ENUM(Tool)

    explicit HxWhiteboardToolViewBase(QQuickItem *parent = nullptr);
    // Declared here and defined in the .cpp file, since the private class is incomplete at this
    // point.
    ~HxWhiteboardToolViewBase() override;

    // Null until a view is set, and again once that view has been destroyed.
    HxWhiteboardEditViewBase *editView() const;
    void setEditView(HxWhiteboardEditViewBase *view);
    HxWhiteboardItemViewBase *itemView() const;
    void setItemView(HxWhiteboardItemViewBase *view);
    Tool currentTool() const;
    // Setting the tool that is already current does nothing.
    void setCurrentTool(Tool tool);

    // Valid from construction on, so callers need no null check while the item lives, provided
    // they do not delete the object.
    HxWhiteboardProperties *pencilProperties() const;
    HxWhiteboardProperties *highlighterProperties() const;
    HxWhiteboardProperties *eraserProperties() const;
    HxWhiteboardProperties *arrowProperties() const;
    HxWhiteboardProperties *ellipseProperties() const;
    HxWhiteboardProperties *rectangleProperties() const;
    HxWhiteboardProperties *lineSegmentProperties() const;
    HxWhiteboardProperties *textProperties() const;

Q_SIGNALS:
    void editViewChanged();
    void itemViewChanged();
    void currentToolChanged();

private:
    // Provides the d_func() that the Q_D macro uses to reach the private object.
    Q_DECLARE_PRIVATE(HxWhiteboardToolViewBase)
    QScopedPointer<HxWhiteboardToolViewBasePrivate> d_ptr;
};
