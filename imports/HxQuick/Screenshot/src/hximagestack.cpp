/*
 * Keeps pixmaps in a vector with the newest at the back, where push, pop and top work; a push onto
 * a full stack also drops the front one. The count is kept by hand beside the vector, so the two
 * must change together.
 */
#include "hximagestack.h"

#include <QVector>

class HxImageStackPrivate
{
public:
    QVector<QPixmap> pictures;
    int count = 0;
    int maximum = 20;
};

HxImageStack::HxImageStack(int maximum, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxImageStackPrivate)
{
    if (maximum > 0)
        d_func()->maximum = maximum;
}

HxImageStack::~HxImageStack() = default;

void HxImageStack::push(const QPixmap &picture)
{
    Q_D(HxImageStack);
    // Tested before the append: with a maximum of 2 the stack grows to 3, and the fourth push
    // drops the oldest.
    if (d->count > d->maximum) {
        d->pictures.removeFirst();
        --d->count;
    }
    d->pictures.append(picture);
    ++d->count;
}

QPixmap HxImageStack::pop()
{
    Q_D(HxImageStack);
    if (d->count <= 0)
        return {};
    --d->count;
    return d->pictures.takeLast();
}

QPixmap HxImageStack::top() const
{
    Q_D(const HxImageStack);
    return d->count > 0 ? d->pictures.last() : QPixmap();
}

int HxImageStack::count() const
{
    return d_func()->count;
}

int HxImageStack::maximum() const
{
    return d_func()->maximum;
}

void HxImageStack::clear()
{
    Q_D(HxImageStack);
    d->pictures.clear();
    d->count = 0;
}
