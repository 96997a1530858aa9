#pragma once

// What the classroom plugins' tests share: the process's web and MQTT
// services pointed at a classroom server as the client sets them up, a probe
// that proves the room's messages arrive, and finding the window's parts by
// object name.
#include <hxclassroomlistener.h>
#include <hxmqttservice.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <functional>

namespace hxtest {

class ProbeListener : public HxClassroomListener
{
public:
    explicit ProbeListener(QObject *parent = nullptr)
        : HxClassroomListener(QStringLiteral("test/probe"), parent)
    {
    }
    int heard = 0;

protected:
    void handleMessage(const QJsonObject &) override { ++heard; }
};

// Before the first HxWebService::instance(): the base URL is read once.
inline void pointServicesAt(const QUrl &webBaseUrl, quint16 brokerPort, const QString &roomTopic)
{
    qputenv("HX_WEB_BASE_URL", webBaseUrl.toString().toUtf8());
    HxMqttService *mqtt = HxMqttService::instance();
    mqtt->setHost(QStringLiteral("127.0.0.1"));
    mqtt->setPort(brokerPort);
    mqtt->setClientId(QStringLiteral("teacher-%1").arg(QCoreApplication::applicationPid()));
    mqtt->subscribe(roomTopic, 1);
    mqtt->connectToHost();
}

// Messages of one publisher arrive in order: once the probe published after
// them is heard, everything published before it has been handled.
inline bool roomIsHeard(const std::function<void()> &publishProbe, int timeoutMs = 10000)
{
    ProbeListener probe;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        publishProbe();
        if (QTest::qWaitFor([&] { return probe.heard > 0; }, 500))
            return true;
    }
    return false;
}

inline QObject *findIn(QObject *root, const QString &name)
{
    QList<QObject *> pending {root};
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *object = pending.takeFirst();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        if (object->objectName() == name)
            return object;
        pending << object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object))
            for (QQuickItem *child : item->childItems())
                pending << child;
    }
    return nullptr;
}

} // namespace hxtest
