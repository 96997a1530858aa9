/*
 * Declares the item that QML and the edit layers use to draw on, page through and undo a
 * whiteboard. Properties such as canUndo and elementCount describe the current page, so they can
 * change through a page switch as well as through an edit. The slots can be called from QML, while
 * the erase and select methods are plain C++ calls.
 */
#pragma once

#include <QPainterPath>
#include <QQuickItem>
#include <QScopedPointer>

class QAbstractItemModel;
class QQmlComponent;
class HxWhiteboardEditViewBase;
class HxWhiteboardNode;
class HxWhiteboardNodeView;
class HxWhiteboardSelectedEdit;
class HxWhiteboardToolViewBase;
class HxWhiteboardItemViewBasePrivate;

// The drawing surface: an ordered set of pages of which exactly one is shown
// and holds rendered buffers. Finished nodes reach the current page through
// appendNode; undo, redo, deletion and selection act on the current page.
class HxWhiteboardItemViewBase : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(HxWhiteboardEditViewBase *editView READ editView WRITE setEditView NOTIFY editViewChanged)
    Q_PROPERTY(HxWhiteboardToolViewBase *toolView READ toolView WRITE setToolView NOTIFY toolViewChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int elementCount READ elementCount NOTIFY elementCountChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(HxWhiteboardSelectedEdit *selectedEdit READ selectedEdit NOTIFY selectedEditChanged)
    Q_PROPERTY(QAbstractItemModel *layers READ layers CONSTANT)

public:
    explicit HxWhiteboardItemViewBase(QQuickItem *parent = nullptr);
    ~HxWhiteboardItemViewBase() override;

    HxWhiteboardEditViewBase *editView() const;
    void setEditView(HxWhiteboardEditViewBase *view);
    HxWhiteboardToolViewBase *toolView() const;
    void setToolView(HxWhiteboardToolViewBase *view);
    // Counts pages, whereas elementCount() counts the nodes on the current page.
    int count() const;
    int elementCount() const;
    int currentIndex() const;
    // An index outside 0 to count() - 1, or the current one, is ignored without a signal.
    void setCurrentIndex(int index);
    QQmlComponent *delegate() const;
    void setDelegate(QQmlComponent *delegate);
    bool canUndo() const;
    bool canRedo() const;
    HxWhiteboardSelectedEdit *selectedEdit() const;
    // The model of all pages. It is made in the constructor and not replaced, which is why the
    // property is CONSTANT.
    QAbstractItemModel *layers() const;

    HxWhiteboardNodeView *currentPage() const;
    HxWhiteboardNodeView *page(int index) const;

    // For the edit layers; each acts on the current page.
    void erase(const QPainterPath &area);
    // Selects the topmost node that contains the point, or clears the selection if there is none.
    void selectAt(const QPointF &point);
    void selectIn(const QRectF &rect);

public Q_SLOTS:
    void previousLayer();
    // Adds a page at the end and switches to it, wherever the current page is.
    void createLayer();
    void nextLayer();
    // Needs a delegate to be set first; without one the call does nothing.
    void appendNode(HxWhiteboardNode *node);
    void deleteNode(HxWhiteboardNode *node);
    void deleteSelectedNodes();
    void deleteAllNodes();
    void undo();
    void redo();
    // Makes sure that at least this many pages exist, without leaving the current one.
    void reserve(int size);

Q_SIGNALS:
    void editViewChanged();
    void toolViewChanged();
    void countChanged();
    // Emitted when the current page's number changes and when a switch leads to a page with
    // another number.
    void elementCountChanged();
    void currentIndexChanged();
    void canUndoChanged();
    void canRedoChanged();
    void selectedEditChanged();

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void connectPage(HxWhiteboardNodeView *page);
    void disconnectPage(HxWhiteboardNodeView *page);
    // To be called after pages are added to the model and before one of them is made current.
    void syncCount();

    Q_DECLARE_PRIVATE(HxWhiteboardItemViewBase)
    QScopedPointer<HxWhiteboardItemViewBasePrivate> d_ptr;
};
