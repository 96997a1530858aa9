/*
 * Holds the data of one sound behind a d-pointer. Name and path are fixed by the constructor;
 * setPlayStatus() is the only way to change the rest.
 */
#include "hxfieldeffectitem.h"

class HxFieldEffectItemPrivate
{
public:
    QString name;
    QString soundUrl;
    HxFieldEffectItem::PlayStatus playStatus = HxFieldEffectItem::Stopped;
};

HxFieldEffectItem::HxFieldEffectItem(const QString &name, const QString &soundUrl, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxFieldEffectItemPrivate)
{
    d_ptr->name = name;
    d_ptr->soundUrl = soundUrl;
}

// Defaulted here because QScopedPointer needs the complete private class to delete it.
HxFieldEffectItem::~HxFieldEffectItem() = default;

QString HxFieldEffectItem::name() const
{
    return d_func()->name;
}

QString HxFieldEffectItem::soundUrl() const
{
    return d_func()->soundUrl;
}

HxFieldEffectItem::PlayStatus HxFieldEffectItem::playStatus() const
{
    return d_func()->playStatus;
}

void HxFieldEffectItem::setPlayStatus(PlayStatus status)
{
    Q_D(HxFieldEffectItem);
    if (d->playStatus == status)
        return;
    // Stored before the signal, so a connected slot already reads the new status.
    d->playStatus = status;
    Q_EMIT playStatusChanged();
}
