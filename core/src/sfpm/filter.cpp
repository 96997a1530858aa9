/*
 * Turns a subclass's matches() into the final answer for a row, using the enabled and inverted
 * flags, and emits invalidated when that answer may have changed. Whoever holds the filter listens
 * to that signal and calls accepts() again.
 */
#include "sfpm/filter_p.h"

namespace hxsfpm {

Filter::Filter(FilterPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

Filter::~Filter() = default;

bool Filter::enabled() const
{
    Q_D(const Filter);
    return d->enabled;
}

void Filter::setEnabled(bool enabled)
{
    Q_D(Filter);
    if (d->enabled == enabled)
        return;
    d->enabled = enabled;
    emit enabledChanged();
    // Both ways change the answers: a disabled filter accepts every row.
    emit invalidated();
}

bool Filter::inverted() const
{
    Q_D(const Filter);
    return d->inverted;
}

void Filter::setInverted(bool inverted)
{
    Q_D(Filter);
    if (d->inverted == inverted)
        return;
    d->inverted = inverted;
    emit invertedChanged();
    notifyInvalidated();
}

bool Filter::accepts(const QModelIndex &sourceIndex, const HxSortFilterProxyModel &proxyModel) const
{
    Q_D(const Filter);
    if (!d->enabled)
        return true;
    // With inverted set, a match of true gives false and a match of false gives true.
    return matches(sourceIndex, proxyModel) != d->inverted;
}

void Filter::modelCompleted(const HxSortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel)
}

// The settings of a disabled filter have no effect on its answer, so changes to them stay silent.
void Filter::notifyInvalidated()
{
    Q_D(const Filter);
    if (d->enabled)
        emit invalidated();
}

} // namespace hxsfpm
