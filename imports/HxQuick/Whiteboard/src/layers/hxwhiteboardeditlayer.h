#pragma once

#include <QQuickPaintedItem>
#include <QScopedPointer>

class HxWhiteboardEditViewBase;
class HxWhiteboardItemViewBase;
class HxWhiteboardNode;
class HxWhiteboardProperties;
class HxWhiteboardToolViewBase;
class HxWhiteboardEditLayerPrivate;

// One drawing tool over the pages: it turns a left-button gesture into a
// preview painted on itself and, at the end, into a node for the current
// page (or erases or selects there). It lives in an edit view, whose tool
// view and item view it reads anew at every event, so pointing the edit
// view at another item view needs no re-binding here. Every change of the
// tool view's current tool resets every layer.
class HxWhiteboardEditLayer : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(HxWhiteboardEditViewBase *editView READ editView CONSTANT)

public:
    explicit HxWhiteboardEditLayer(QQuickItem *parent = nullptr);
    ~HxWhiteboardEditLayer() override;

    HxWhiteboardEditViewBase *editView() const;
    HxWhiteboardToolViewBase *toolView() const;
    HxWhiteboardItemViewBase *itemView() const;

    void paint(QPainter *painter) override;

public Q_SLOTS:
    virtual void reset();

protected:
    void componentComplete() override;

    // True when the edit view, its tool view and its item view are all
    // there; the first time they are not, the layer says so in the log.
    bool ready() const;
    // The node goes to the item view, which owns it from its creation.
    void handOver(HxWhiteboardNode *node);

    static bool leftOnly(const QMouseEvent *event);
    static bool leftHeld(const QMouseEvent *event);
    static bool ctrl(const QMouseEvent *event);
    static QPen previewPen(const QColor &color, double width);

private:
    void followToolView();

    Q_DECLARE_PRIVATE(HxWhiteboardEditLayer)
    QScopedPointer<HxWhiteboardEditLayerPrivate> d_ptr;
};
