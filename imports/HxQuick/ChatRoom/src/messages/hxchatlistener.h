#pragma once

#include "hxkernelguard.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

class QObject;

// The listening every chat message interface shares. The interface stays a
// QObject that implements HxMqttInterface (QML and the MQTT service know it
// so), holds one of these made with its paths and its handler, and forwards
// paths() and onMessage() to it.
//
// Made while the interface is constructed, it attaches the interface to the
// process's MQTT service, so the interface hears its paths from the moment
// QML creates it until it is destroyed. onMessage() hands a message to the
// handler only when its path is one of the listener's and the kernel current
// when the interface was made is alive and still the current one: with two
// engines only the current kernel's interfaces act, and a message after the
// kernel is gone touches nothing freed.
class HxChatListener
{
public:
    using Handler = std::function<void(HxChatKernel *kernel, const QString &path, const QJsonObject &data)>;

    HxChatListener(QObject *owner, const QStringList &paths, Handler handler);
    // The handler as a member of the interface, called on the interface.
    template<class Interface>
    HxChatListener(Interface *owner, const QStringList &paths,
                   void (Interface::*handler)(HxChatKernel *, const QString &, const QJsonObject &))
        : HxChatListener(static_cast<QObject *>(owner), paths,
                         [owner, handler](HxChatKernel *kernel, const QString &path,
                                          const QJsonObject &data) { (owner->*handler)(kernel, path, data); })
    {
    }

    QStringList paths() const { return m_paths; }
    void onMessage(const QString &path, const QJsonObject &data) const;

private:
    const QStringList m_paths;
    const HxKernelGuard m_guard;
    const Handler m_handler;
};
