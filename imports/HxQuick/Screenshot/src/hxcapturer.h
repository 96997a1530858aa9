#pragma once

#include <QPoint>
#include <QQuickPaintedItem>
#include <QScopedPointer>
#include <QSize>
#include <QVariant>

class HxCapturerPrivate;

// The chosen area over the frozen desktop, undarkened, with a frame and
// eight handles: resized by its edges and corners (flipping past the fixed
// corner), moved by its inside (held against the screen's edges), and saved
// to the clipboard or a file. Its geometry is always the capture rectangle.
// GUI thread only.
class HxCapturer : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickPaintedItem *father READ father WRITE setFather NOTIFY fatherChanged)
    Q_PROPERTY(
        QVariant originPainting READ originPainting WRITE setOriginPainting NOTIFY originPaintingChanged)
    Q_PROPERTY(QPoint startPoint READ startPoint WRITE setStartPoint NOTIFY startPointChanged)
    Q_PROPERTY(QPoint endPoint READ endPoint WRITE setEndPoint NOTIFY endPointChanged)
    Q_PROPERTY(QSize capturedWindowSize READ capturedWindowSize WRITE setCapturedWindowSize NOTIFY
                   capturedWindowSizeChanged)
    Q_PROPERTY(QPoint capturedWindowPosition READ capturedWindowPosition WRITE setCapturedWindowPosition
                   NOTIFY capturedWindowPositionChanged)

public:
    explicit HxCapturer(QQuickItem *parent = nullptr);
    ~HxCapturer() override;

    QQuickPaintedItem *father() const;
    void setFather(QQuickPaintedItem *father);
    QVariant originPainting() const;
    void setOriginPainting(const QVariant &picture);
    // The fixed corner; writing it only stores it.
    QPoint startPoint() const;
    void setStartPoint(const QPoint &point);
    // The moving corner; writing it sets the geometry from both corners.
    QPoint endPoint() const;
    void setEndPoint(const QPoint &point);
    QSize capturedWindowSize() const;
    void setCapturedWindowSize(const QSize &size);
    QPoint capturedWindowPosition() const;
    void setCapturedWindowPosition(const QPoint &point);

    void paint(QPainter *painter) override;

public Q_SLOTS:
    void slotSaveToClipboard();
    void slotSaveToLocal(const QString &fileName);

Q_SIGNALS:
    void saveToClipBoard();
    void fatherChanged();
    void originPaintingChanged();
    void startPointChanged();
    void endPointChanged();
    void capturedWindowSizeChanged();
    void capturedWindowPositionChanged();

protected:
    void componentComplete() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxCapturer)
    QScopedPointer<HxCapturerPrivate> d_ptr;
};
