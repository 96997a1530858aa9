/*
 * Keeps a sorter's enabled flag and sort order, and turns a less-than test into a three-way
 * comparison. orderedCompare() asks compare() for the ascending result and applies the direction;
 * compare() in turn relies on isLess(), whose default finds no row less, so all rows tie. Setters
 * ignore an unchanged value, otherwise they store it before emitting, so receivers read the new
 * state.
 */
#include "sfpm/sorter_p.h"

namespace hxsfpm {

Sorter::Sorter(SorterPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

Sorter::~Sorter() = default;

bool Sorter::enabled() const
{
    Q_D(const Sorter);
    return d->enabled;
}

void Sorter::setEnabled(bool enabled)
{
    Q_D(Sorter);
    if (d->enabled == enabled)
        return;
    d->enabled = enabled;
    emit enabledChanged();
    // Both ways change the order: a disabled sorter is skipped.
    emit invalidated();
}

bool Sorter::ascendingOrder() const
{
    Q_D(const Sorter);
    return d->sortOrder == Qt::AscendingOrder;
}

void Sorter::setAscendingOrder(bool ascendingOrder)
{
    setSortOrder(ascendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder);
}

Qt::SortOrder Sorter::sortOrder() const
{
    Q_D(const Sorter);
    return d->sortOrder;
}

void Sorter::setSortOrder(Qt::SortOrder sortOrder)
{
    Q_D(Sorter);
    if (d->sortOrder == sortOrder)
        return;
    d->sortOrder = sortOrder;
    emit sortOrderChanged();
    notifyInvalidated();
}

int Sorter::orderedCompare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                           const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const Sorter);
    // compare() knows nothing of the direction: -1 becomes 1 when descending, and a tie stays 0.
    const int result = compare(sourceLeft, sourceRight, proxyModel);
    return d->sortOrder == Qt::DescendingOrder ? -result : result;
}

void Sorter::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel)
}

int Sorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                    const HxSortFilterProxyModel &proxyModel) const
{
    if (isLess(sourceLeft, sourceRight, proxyModel))
        return -1;
    // Neither row being less than the other is what counts as equal.
    if (isLess(sourceRight, sourceLeft, proxyModel))
        return 1;
    return 0;
}

bool Sorter::isLess(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                    const HxSortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(sourceLeft)
    Q_UNUSED(sourceRight)
    Q_UNUSED(proxyModel)
    return false;
}

// Changes to a disabled sorter stay silent. setEnabled() can't use this: on disabling, the flag is
// already false here and the signal would be lost.
void Sorter::notifyInvalidated()
{
    Q_D(const Sorter);
    if (d->enabled)
        emit invalidated();
}

} // namespace hxsfpm
