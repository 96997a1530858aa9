/*
 * Joins the MQTT service to one handler: the constructor attaches the owner, and each later
 * message must pass the kernel check and an exact, case-sensitive path match.
 */
#include "hxchatlistener.h"

#include "hxmqttservice.h"

#include <utility>

HxChatListener::HxChatListener(QObject *owner, const QStringList &paths, Handler handler)
    : m_paths(paths)
    , m_handler(std::move(handler))
{
    HxMqttService::instance()->attach(owner);
}

void HxChatListener::onMessage(const QString &path, const QJsonObject &data) const
{
    HxChatKernel *kernel = m_guard.kernel();
    if (!kernel || !m_paths.contains(path))
        return;
    m_handler(kernel, path, data);
}
