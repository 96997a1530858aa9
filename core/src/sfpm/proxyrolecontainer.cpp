/*
 * Exposes a list of proxy roles to QML as a list property. The static callbacks get the container
 * back from the property's data pointer, read or change its m_proxyRoles, and call the container's
 * hooks once an append or a clear is done.
 */
#include "sfpm/proxyrolecontainer.h"

namespace hxsfpm {

ProxyRoleContainer::~ProxyRoleContainer() = default;

QQmlListProperty<ProxyRole> ProxyRoleContainer::proxyRolesListProperty(QObject *owner)
{
    // The callbacks cast the data pointer back to ProxyRoleContainer, so it must be made from
    // exactly that type; owner may be a different object.
    return QQmlListProperty<ProxyRole>(owner, static_cast<void *>(this), &ProxyRoleContainer::appendProxyRole,
                                       &ProxyRoleContainer::proxyRoleCount, &ProxyRoleContainer::proxyRoleAt,
                                       &ProxyRoleContainer::clearProxyRoles);
}

void ProxyRoleContainer::appendProxyRole(QQmlListProperty<ProxyRole> *list, ProxyRole *proxyRole)
{
    if (!proxyRole)
        return;
    auto *container = static_cast<ProxyRoleContainer *>(list->data);
    container->m_proxyRoles.append(proxyRole);
    container->onProxyRoleAppended(proxyRole);
}

int ProxyRoleContainer::proxyRoleCount(QQmlListProperty<ProxyRole> *list)
{
    return static_cast<ProxyRoleContainer *>(list->data)->m_proxyRoles.size();
}

ProxyRole *ProxyRoleContainer::proxyRoleAt(QQmlListProperty<ProxyRole> *list, int index)
{
    // value() gives a null pointer for an index out of range.
    return static_cast<ProxyRoleContainer *>(list->data)->m_proxyRoles.value(index);
}

void ProxyRoleContainer::clearProxyRoles(QQmlListProperty<ProxyRole> *list)
{
    auto *container = static_cast<ProxyRoleContainer *>(list->data);
    container->m_proxyRoles.clear();
    container->onProxyRolesCleared();
}

} // namespace hxsfpm
