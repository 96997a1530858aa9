/*
 * Declares a proxy model that filters a device model by device state and looks up the name for a
 * row still shown.
 */
#pragma once

#include <QSortFilterProxyModel>

// The "active" devices of a device model.
class HxAudioDeviceInfoFilterMode : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit HxAudioDeviceInfoFilterMode(QObject *parent = nullptr);
    void setSourceModel(QAbstractItemModel *model) override;
    Q_INVOKABLE QString value(int i) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
