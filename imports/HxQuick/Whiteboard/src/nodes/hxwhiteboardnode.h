#pragma once

#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QScopedPointer>
#include <QUrl>

class QPainter;
class HxWhiteboardNodePrivate;

// A drawn element of a whiteboard page. It keeps its geometry and style,
// works out its outline from them and renders itself into a transparent PNG
// file in the temporary folder (bufferUrl), which the scene shows. Every
// setter that changes geometry or style renders at once, on the GUI thread.
//
// The plain class paints nothing; a page uses two of them as the ends of its
// node list. Subclasses return the number of the tool that draws them from
// type(), paint themselves and give their outline through shape().
class HxWhiteboardNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl bufferUrl READ bufferUrl NOTIFY bufferUrlChanged)
    Q_PROPERTY(QRectF outlineHitBox READ outlineHitBox NOTIFY outlineHitBoxChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool selected READ isSelected NOTIFY selectedChanged)

public:
    explicit HxWhiteboardNode(QObject *parent = nullptr);
    ~HxWhiteboardNode() override;

    virtual int type() const;
    virtual void paint(QPainter *painter);
    virtual QPainterPath shape() const;

    // Recomputes what is dirty: the outline and hit box, then the buffer and
    // its file. A failed save keeps the previous file and URL.
    void render();
    void invalidateBuffer();
    void invalidateGeometry();
    // Drops the pixmap and its file; bufferUrl becomes empty.
    void releaseBuffer();

    QPainterPath outline() const;
    bool contains(const QPointF &point) const;
    bool intersects(const QRectF &rect) const;

    QUrl bufferUrl() const;
    QRectF outlineHitBox() const;
    bool isVisible() const;
    void setVisible(bool visible);
    bool isSelected() const;
    void setSelected(bool selected);

Q_SIGNALS:
    void outlineHitBoxChanged();
    void bufferUrlChanged();
    void visibleChanged();
    void selectedChanged();

protected:
    HxWhiteboardNode(HxWhiteboardNodePrivate &dd, QObject *parent);

    // Marks the outline stale without rendering (the next render updates it).
    void markGeometryDirty();

    const QScopedPointer<HxWhiteboardNodePrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxWhiteboardNode)
    Q_DISABLE_COPY(HxWhiteboardNode)
};
