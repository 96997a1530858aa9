/*
 * Implements the half of the list model that does not depend on the item type: role names, the
 * cached row count and the change signal for replaced items. The typed subclass alters its rows
 * and then calls updateCount(), which asks it for rowCount() and signals only a real change.
 */
#include "hxlistmodel.h"
#include "hxlistmodel_p.h"

namespace {

// Built once when the library loads; every model hands out copies.
const QHash<int, QByteArray> roleNameTable = {
    {Internals::HxListModel::IndexDataRole, QByteArrayLiteral("indexData")},
    {Internals::HxListModel::ModelDataRole, QByteArrayLiteral("modelData")},
};

// A replaced item changes the whole object a delegate sees, nothing else.
const QVector<int> syncRoles = {Internals::HxListModel::ModelDataRole};

} // namespace

namespace Internals {

HxListModel::HxListModel(QObject *parent)
    : QAbstractListModel(parent)
    , d_ptr(new HxListModelPrivate(this))
{
}

// Defined here because QScopedPointer needs the complete HxListModelPrivate to delete it.
HxListModel::~HxListModel() = default;

QHash<int, QByteArray> HxListModel::roleNames() const
{
    return roleNameTable;
}

bool HxListModel::isCountEnabled() const
{
    Q_D(const HxListModel);
    return d->countEnabled;
}

void HxListModel::setCountEnabled(bool enabled)
{
    Q_D(HxListModel);
    if (d->countEnabled == enabled)
        return;
    d->countEnabled = enabled;
    Q_EMIT countEnabledChanged();
}

void HxListModel::updateCount()
{
    Q_D(HxListModel);
    if (!d->countEnabled)
        return;
    const int rows = rowCount(QModelIndex());
    if (rows == d->count)
        return;
    // Stored before the signal, so a binding that re-reads count on countChanged gets the new
    // number.
    d->count = rows;
    Q_EMIT countChanged();
}

void HxListModel::_sync(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    Q_EMIT dataChanged(topLeft, bottomRight, syncRoles);
}

int HxListModel::_q_count() const
{
    Q_D(const HxListModel);
    return d->count;
}

} // namespace Internals
