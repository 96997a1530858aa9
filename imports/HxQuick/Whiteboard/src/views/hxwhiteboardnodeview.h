#pragma once

#include <QPainterPath>
#include <QQuickItem>
#include <QScopedPointer>

class QUndoCommand;
class HxWhiteboardItem;
class HxWhiteboardNode;
class HxWhiteboardSelectedEdit;
class HxWhiteboardNodeViewPrivate;

// One whiteboard page: the nodes drawn on it in creation order, its own undo
// history and its selection editor. Every change of content is an undo
// command on the page's stack; walks over the content go newest first.
// A page starts hidden; only an active page holds rendered buffers.
class HxWhiteboardNodeView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(HxWhiteboardSelectedEdit *selectedEdit READ selectedEdit CONSTANT)

public:
    explicit HxWhiteboardNodeView(QQuickItem *parent = nullptr);
    ~HxWhiteboardNodeView() override;

    // Records the node's item (deleted when the node goes) and pushes the
    // insertion of the node as one undo step.
    void appendNode(HxWhiteboardNode *node, HxWhiteboardItem *item);
    // One undo step per node whose outline meets the area, newest first.
    void erase(const QPainterPath &area);
    void selectAt(const QPointF &point);
    void selectIn(const QRectF &rect);

    void activate();
    void deactivate();
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    void pushCommand(QUndoCommand *command);
    void deleteSelectedNodes();
    void deleteAllNodes();

    int count() const;
    HxWhiteboardSelectedEdit *selectedEdit() const;
    // The linked nodes, newest first.
    QList<HxWhiteboardNode *> nodes() const;
    HxWhiteboardItem *itemOf(HxWhiteboardNode *node) const;

Q_SIGNALS:
    void countChanged();
    void canUndoChanged();
    void canRedoChanged();

private:
    void recount();

    Q_DECLARE_PRIVATE(HxWhiteboardNodeView)
    QScopedPointer<HxWhiteboardNodeViewPrivate> d_ptr;
};
