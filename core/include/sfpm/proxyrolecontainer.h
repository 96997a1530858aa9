#ifndef HXSFPM_PROXYROLECONTAINER_H
#define HXSFPM_PROXYROLECONTAINER_H

#include "mivonlivecore_export.h"

#include <QList>
#include <QQmlListProperty>

namespace hxsfpm {

class ProxyRole;

// Implemented by every object that holds a list of proxy roles declared inside it
// in QML. The list does not own the proxy roles: the QML engine does.
class MIVONLIVECORE_EXPORT ProxyRoleContainer
{
public:
    virtual ~ProxyRoleContainer();

    const QList<ProxyRole *> &proxyRoleList() const { return m_proxyRoles; }

protected:
    virtual void onProxyRoleAppended(ProxyRole *proxyRole) = 0;
    virtual void onProxyRoleRemoved(ProxyRole *proxyRole) = 0;
    virtual void onProxyRolesCleared() = 0;

    QQmlListProperty<ProxyRole> proxyRolesListProperty(QObject *owner);

    QList<ProxyRole *> m_proxyRoles;

private:
    static void appendProxyRole(QQmlListProperty<ProxyRole> *list, ProxyRole *proxyRole);
    static int proxyRoleCount(QQmlListProperty<ProxyRole> *list);
    static ProxyRole *proxyRoleAt(QQmlListProperty<ProxyRole> *list, int index);
    static void clearProxyRoles(QQmlListProperty<ProxyRole> *list);
};

} // namespace hxsfpm

Q_DECLARE_INTERFACE(hxsfpm::ProxyRoleContainer, "com.mivon.HxSortFilterProxyModel.ProxyRoleContainer")

#endif // HXSFPM_PROXYROLECONTAINER_H
