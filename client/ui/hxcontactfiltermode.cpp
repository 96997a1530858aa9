/*
 * Hides a row once its HxMasterUser is typed DataType_Delete; a row whose model data yields no
 * user pointer stays visible.
 */
#include "hxcontactfiltermode.h"
#include "hxmasteruser.h"

#include <hxlistmodel.h>

bool HxContactFilterMode::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    auto *user = index.data(Internals::HxListModel::ModelDataRole).value<HxMasterUser *>();
    return !user || user->dataType() != HxMasterUser::DataType_Delete;
}
