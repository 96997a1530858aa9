#include "hxupdate.h"
#include "hxupdate_p.h"

HxUpdate::HxUpdate(QObject *parent)
    : HxUpdate(*new HxUpdatePrivate, parent)
{
}

HxUpdate::HxUpdate(HxUpdatePrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

HxUpdate::~HxUpdate() = default;
