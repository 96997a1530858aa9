#pragma once

#include <QPoint>
#include <QQuickPaintedItem>
#include <QScopedPointer>
#include <QSize>
#include <QVariant>

class HxBackgroundPrivate;

// The frozen desktop under the screenshot window: grabs the primary screen
// once (at construction), shows it darkened, frames the window under the
// cursor while the area is being chosen, turns a click on a window or a
// press-drag-release into the chosen area, and closes its window on Escape
// from anywhere (a hot key held while the window is shown).
//
// Item coordinates are the window's logical coordinates; the window sits at
// the screen origin. GUI thread only.
class HxBackground : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(
        QVariant originPainting READ originPainting WRITE setOriginPainting NOTIFY originPaintingChanged)
    Q_PROPERTY(QSize capturedWindowSize READ capturedWindowSize WRITE setCapturedWindowSize NOTIFY
                   capturedWindowSizeChanged)
    Q_PROPERTY(QSize capturingWindowSize READ capturingWindowSize WRITE setCapturingWindowSize NOTIFY
                   capturingWindowSizeChanged)
    Q_PROPERTY(QPoint cursorPoint READ cursorPoint WRITE setCursorPoint NOTIFY cursorPointChanged)
    Q_PROPERTY(QPoint startPoint READ startPoint WRITE setStartPoint NOTIFY startPointChanged)
    Q_PROPERTY(QPoint endPoint READ endPoint WRITE setEndPoint NOTIFY endPointChanged)
    Q_PROPERTY(bool isCapturerVisible READ isCapturerVisible WRITE setIsCapturerVisible NOTIFY
                   isCapturerVisibleChanged)
    // True by default. While false (a dialog of the screenshot is open) the
    // hot key is let go, so that Escape reaches that dialog and closes it
    // alone, and the annotation stays.
    Q_PROPERTY(bool escapeEnabled READ isEscapeEnabled WRITE setEscapeEnabled NOTIFY escapeEnabledChanged)

public:
    explicit HxBackground(QQuickItem *parent = nullptr);
    ~HxBackground() override;

    // The grab itself, never the darkened copy.
    QVariant originPainting() const;
    void setOriginPainting(const QVariant &picture);
    QSize capturedWindowSize() const;
    void setCapturedWindowSize(const QSize &size);
    QSize capturingWindowSize() const;
    void setCapturingWindowSize(const QSize &size);
    // Reads the global cursor position at the moment of the read; the change
    // signal only tells readers to read again.
    QPoint cursorPoint();
    void setCursorPoint(const QPoint &point);
    QPoint startPoint() const;
    void setStartPoint(const QPoint &point);
    QPoint endPoint() const;
    void setEndPoint(const QPoint &point);
    bool isCapturerVisible() const;
    void setIsCapturerVisible(bool visible);
    bool isEscapeEnabled() const;
    void setEscapeEnabled(bool enabled);

    void paint(QPainter *painter) override;

public Q_SLOTS:
    // Frames the topmost window under the cursor.
    void slotUpdateSelectedWindow();
    // Closes the window that holds the item.
    void slotActivated();

Q_SIGNALS:
    void saveToClipBoard();
    void rightButtonClicked();
    void originPaintingChanged();
    void capturedWindowSizeChanged();
    void capturingWindowSizeChanged();
    void cursorPointChanged();
    void startPointChanged();
    void endPointChanged();
    void isCapturerVisibleChanged();
    void escapeEnabledChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    Q_DECLARE_PRIVATE(HxBackground)
    QScopedPointer<HxBackgroundPrivate> d_ptr;
};
