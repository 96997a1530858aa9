#pragma once

#include <QPoint>
#include <QQuickPaintedItem>
#include <QScopedPointer>
#include <QSize>

class HxSizerPrivate;

// The "w × h" label of the chosen area: one pixel above the area's top-left
// corner, or inside its top edge when the area touches the top of the screen.
class HxSizer : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickPaintedItem *father READ father WRITE setFather NOTIFY fatherChanged)
    Q_PROPERTY(QSize capturedWindowSize READ capturedWindowSize WRITE setCapturedWindowSize NOTIFY
                   capturedWindowSizeChanged)
    Q_PROPERTY(QPoint capturedWindowPosition READ capturedWindowPosition WRITE setCapturedWindowPosition
                   NOTIFY capturedWindowPositionChanged)

public:
    explicit HxSizer(QQuickItem *parent = nullptr);
    ~HxSizer() override;

    QQuickPaintedItem *father() const;
    void setFather(QQuickPaintedItem *father);
    QSize capturedWindowSize() const;
    void setCapturedWindowSize(const QSize &size);
    QPoint capturedWindowPosition() const;
    void setCapturedWindowPosition(const QPoint &point);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void fatherChanged();
    void capturedWindowSizeChanged();
    void capturedWindowPositionChanged();

private:
    Q_DECLARE_PRIVATE(HxSizer)
    QScopedPointer<HxSizerPrivate> d_ptr;
};
