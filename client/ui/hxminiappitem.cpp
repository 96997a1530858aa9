/*
 * Keeps the state of one tool entry and signals changes to it; name and icon stay fixed after
 * construction.
 */
#include "hxminiappitem.h"

class HxMiniAppItemPrivate
{
public:
    // The constructor fills owner, name and icon by position, so these three must stay first and
    // in this order.
    HxMiniAppItem *owner;
    QString name;
    QString icon;
    bool enabled = true;
    QString condition;
};

HxMiniAppItem::HxMiniAppItem(const QString &name, const QString &icon, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxMiniAppItemPrivate {this, name, icon})
{
    qRegisterMetaType<HxMiniAppItem *>("HxMiniAppItem*");
}

HxMiniAppItem::~HxMiniAppItem() = default;

QString HxMiniAppItem::name() const
{
    return d_func()->name;
}

QString HxMiniAppItem::icon() const
{
    return d_func()->icon;
}

bool HxMiniAppItem::isEnabled() const
{
    return d_func()->enabled;
}

void HxMiniAppItem::setEnabled(bool enabled)
{
    Q_D(HxMiniAppItem);
    if (d->enabled == enabled)
        return;
    d->enabled = enabled;
    Q_EMIT enabledChanged();
}

QString HxMiniAppItem::condition() const
{
    return d_func()->condition;
}

void HxMiniAppItem::setCondition(const QString &condition)
{
    Q_D(HxMiniAppItem);
    if (d->condition == condition)
        return;
    d->condition = condition;
    Q_EMIT conditionChanged();
}

// Emits whatever the enabled flag and the condition say; neither is consulted here.
void HxMiniAppItem::open()
{
    Q_EMIT requested();
}
