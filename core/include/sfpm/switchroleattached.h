#ifndef HXSFPM_SWITCHROLEATTACHED_H
#define HXSFPM_SWITCHROLEATTACHED_H

#include "mivonlivecore_export.h"

#include <QObject>
#include <QScopedPointer>
#include <QVariant>

namespace hxsfpm {

class SwitchRoleAttachedPrivate;

// "SwitchRole.value" on a filter of a SwitchRole: the value the role takes
// when that filter is the first to accept a row.
class MIVONLIVECORE_EXPORT SwitchRoleAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit SwitchRoleAttached(QObject *parent);
    ~SwitchRoleAttached() override;

    QVariant value() const;
    void setValue(const QVariant &value);

Q_SIGNALS:
    void valueChanged();

private:
    const QScopedPointer<SwitchRoleAttachedPrivate> d_ptr;
    Q_DECLARE_PRIVATE(SwitchRoleAttached)
    Q_DISABLE_COPY(SwitchRoleAttached)
};

} // namespace hxsfpm

#endif // HXSFPM_SWITCHROLEATTACHED_H
