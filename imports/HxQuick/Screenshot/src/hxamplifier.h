#pragma once

#include <QPoint>
#include <QQuickPaintedItem>
#include <QScopedPointer>
#include <QSize>
#include <QVariant>

class HxAmplifierPrivate;

// The magnifier that follows the cursor while the area is being chosen: a
// zoomed view of the frozen desktop round the cursor with a cross hair, the
// size of what would be chosen ("w × h") and the colour of the pixel under
// the cursor ("RGB:(r,g,b)"). It keeps to the cursor's lower right and jumps
// to its left or upper side near the right or bottom edge.
class HxAmplifier : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickPaintedItem *father READ father WRITE setFather NOTIFY fatherChanged)
    Q_PROPERTY(
        QVariant originPainting READ originPainting WRITE setOriginPainting NOTIFY originPaintingChanged)
    Q_PROPERTY(QSize capturingWindowSize READ capturingWindowSize WRITE setCapturingWindowSize NOTIFY
                   capturingWindowSizeChanged)
    Q_PROPERTY(QPoint cursorPoint READ cursorPoint WRITE setCursorPoint NOTIFY cursorPointChanged)

public:
    explicit HxAmplifier(QQuickItem *parent = nullptr);
    ~HxAmplifier() override;

    QQuickPaintedItem *father() const;
    void setFather(QQuickPaintedItem *father);
    QVariant originPainting() const;
    void setOriginPainting(const QVariant &picture);
    QSize capturingWindowSize() const;
    void setCapturingWindowSize(const QSize &size);
    QPoint cursorPoint() const;
    void setCursorPoint(const QPoint &point);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void fatherChanged();
    void originPaintingChanged();
    void capturingWindowSizeChanged();
    void cursorPointChanged();

private:
    Q_DECLARE_PRIVATE(HxAmplifier)
    QScopedPointer<HxAmplifierPrivate> d_ptr;
};
