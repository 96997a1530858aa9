/*
 * Accepts the source rows whose number lies between two optional bounds, both inclusive. The
 * setters store a bound and announce the change, and matches() resolves the bounds again for each
 * row, so negative ones follow the current row count.
 */
#include "sfpm/indexfilter.h"

#include "hxsortfilterproxymodel.h"
#include "sfpm/filter_p.h"

namespace hxsfpm {

class IndexFilterPrivate : public FilterPrivate
{
public:
    QVariant minimumIndex;
    QVariant maximumIndex;
};

IndexFilter::IndexFilter(QObject *parent)
    : Filter(*new IndexFilterPrivate, parent)
{
}

QVariant IndexFilter::minimumIndex() const
{
    Q_D(const IndexFilter);
    return d->minimumIndex;
}

void IndexFilter::setMinimumIndex(const QVariant &minimumIndex)
{
    Q_D(IndexFilter);
    if (d->minimumIndex == minimumIndex)
        return;
    d->minimumIndex = minimumIndex;
    emit minimumIndexChanged();
    notifyInvalidated();
}

QVariant IndexFilter::maximumIndex() const
{
    Q_D(const IndexFilter);
    return d->maximumIndex;
}

void IndexFilter::setMaximumIndex(const QVariant &maximumIndex)
{
    Q_D(IndexFilter);
    if (d->maximumIndex == maximumIndex)
        return;
    d->maximumIndex = maximumIndex;
    emit maximumIndexChanged();
    notifyInvalidated();
}

bool IndexFilter::matches(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const IndexFilter);
    const int row = sourceIndex.row();
    const int count = proxyModel.sourceModel() ? proxyModel.sourceModel()->rowCount() : 0;
    bool ok = false;

    // An unset or non-numeric bound leaves ok false and is skipped. A negative one counts from the
    // end: with 10 rows, -3 becomes 7, so rows 7 to 9 pass.
    const int minimum = d->minimumIndex.toInt(&ok);
    if (ok && row < (minimum < 0 ? count + minimum : minimum))
        return false;

    const int maximum = d->maximumIndex.toInt(&ok);
    // Here -1 means the last row. A result still below zero, such as -5 with 2 rows, rejects every
    // row.
    if (ok && row > (maximum < 0 ? count + maximum : maximum))
        return false;

    return true;
}

} // namespace hxsfpm
