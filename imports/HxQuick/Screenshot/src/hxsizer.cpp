/*
 * Draws the chosen area's size as white text on a translucent strip and places itself by the
 * area's position. The two setters split the work: a new size only repaints the text, while a new
 * position also moves the item. An unchanged value returns early, without a signal.
 */
#include "hxsizer.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>

class HxSizerPrivate
{
public:
    HxSizerPrivate()
        : backdrop(90, 20)
    {
        backdrop.fill(QColor(8, 8, 8, 160));
    }

    // A QPointer, so it turns null by itself when that item is destroyed.
    QPointer<QQuickPaintedItem> father;
    QPoint capturedWindowPosition;
    // No real size equals this, so even a first size of 0 x 0 counts as a change and is signalled.
    QSize capturedWindowSize {-1, -1};
    QPixmap backdrop;
};

HxSizer::HxSizer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , d_ptr(new HxSizerPrivate)
{
    setSize(QSizeF(90, 20));
}

HxSizer::~HxSizer() = default;

QQuickPaintedItem *HxSizer::father() const
{
    return d_func()->father;
}

void HxSizer::setFather(QQuickPaintedItem *father)
{
    Q_D(HxSizer);
    if (d->father == father)
        return;
    d->father = father;
    emit fatherChanged();
}

QSize HxSizer::capturedWindowSize() const
{
    return d_func()->capturedWindowSize;
}

void HxSizer::setCapturedWindowSize(const QSize &size)
{
    Q_D(HxSizer);
    if (d->capturedWindowSize == size)
        return;
    d->capturedWindowSize = size;
    update();
    emit capturedWindowSizeChanged();
}

QPoint HxSizer::capturedWindowPosition() const
{
    return d_func()->capturedWindowPosition;
}

void HxSizer::setCapturedWindowPosition(const QPoint &point)
{
    Q_D(HxSizer);
    if (d->capturedWindowPosition == point)
        return;
    d->capturedWindowPosition = point;
    const int top = qMax(point.y(), 0);
    const int above = top - int(height()) - 1;
    // With a height of 20, y = 100 puts the label at 79, leaving row 99 free; y = 15 would give
    // -6, so it goes to 15 instead. A negative x or y counts as 0.
    setPosition(QPointF(qMax(point.x(), 0), above >= 0 ? above : top));
    update();
    emit capturedWindowPositionChanged();
}

void HxSizer::paint(QPainter *painter)
{
    Q_D(HxSizer);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    painter->setFont(font);
    painter->drawPixmap(QRectF(0, 0, width(), height()), d->backdrop, d->backdrop.rect());
    painter->setPen(Qt::white);
    painter->drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter,
                      QStringLiteral("%1 \u00d7 %2")
                          .arg(d->capturedWindowSize.width())
                          .arg(d->capturedWindowSize.height()));
}
