/*
 * Holds the value a filter supplies to SwitchRole, and emits valueChanged() only when a different
 * value is set, which SwitchRole uses to invalidate itself.
 */
#include "sfpm/switchroleattached.h"

#include "sfpm/filter.h"

#include <QQmlInfo>

namespace hxsfpm {

class SwitchRoleAttachedPrivate
{
public:
    QVariant value;
};

SwitchRoleAttached::SwitchRoleAttached(QObject *parent)
    : QObject(parent)
    , d_ptr(new SwitchRoleAttachedPrivate)
{
    // A wrong parent only causes a warning; the object is still built and stores values.
    if (!qobject_cast<Filter *>(parent))
        qmlWarning(parent) << "SwitchRole must be attached to a Filter";
}

SwitchRoleAttached::~SwitchRoleAttached() = default;

QVariant SwitchRoleAttached::value() const
{
    Q_D(const SwitchRoleAttached);
    return d->value;
}

void SwitchRoleAttached::setValue(const QVariant &value)
{
    Q_D(SwitchRoleAttached);
    if (d->value == value)
        return;
    d->value = value;
    emit valueChanged();
}

} // namespace hxsfpm
