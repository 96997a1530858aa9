/*
 * Hides the model rows whose device is not active and gives the device name behind a remaining
 * row.
 */
#include "hxaudiodeviceinfofiltermode_p.h"

#include "hxaudiodeviceinfo.h"

namespace {

// Has to be the role under which the source model returns the device pointer; otherwise each row
// reads as null and is filtered out.
const int modelDataRole = Qt::UserRole + 2;

HxAudioDeviceInfo *deviceAt(const QModelIndex &index)
{
    return index.isValid() ? index.data(modelDataRole).value<HxAudioDeviceInfo *>() : nullptr;
}

} // namespace

HxAudioDeviceInfoFilterMode::HxAudioDeviceInfoFilterMode(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void HxAudioDeviceInfoFilterMode::setSourceModel(QAbstractItemModel *model)
{
    QSortFilterProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::dataChanged, this, &HxAudioDeviceInfoFilterMode::invalidateFilter);
}

// A row out of range maps to an invalid index and gives an empty string.
QString HxAudioDeviceInfoFilterMode::value(int i) const
{
    const HxAudioDeviceInfo *device = deviceAt(mapToSource(index(i, 0)));
    return device ? device->deviceName() : QString();
}

bool HxAudioDeviceInfoFilterMode::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const HxAudioDeviceInfo *device = deviceAt(sourceModel()->index(sourceRow, 0, sourceParent));
    return device && device->deviceState() == QLatin1String("active");
}
