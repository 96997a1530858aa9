#pragma once

// What the answer sheet's tests share: the classroom server peer with the
// process's web and MQTT services pointed at it as the client sets them up,
// and a probe listener that proves the room's messages arrive.
#include <hxclassroomlistener.h>
#include <hxmqttservice.h>
#include <hxtestclassroomserver.h>

#include <QTest>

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
inline bool setUpClassroom(HxTestClassroomServer &server)
{
    if (!server.start())
        return false;
    qputenv("HX_WEB_BASE_URL", server.webBaseUrl().toString().toUtf8());
    HxMqttService *mqtt = HxMqttService::instance();
    mqtt->setHost(QStringLiteral("127.0.0.1"));
    mqtt->setPort(server.brokerPort());
    mqtt->setClientId(QStringLiteral("teacher-%1").arg(QCoreApplication::applicationPid()));
    mqtt->subscribe(server.roomTopic(), 1);
    mqtt->connectToHost();
    return true;
}

// Messages of one publisher arrive in order: once the probe published after
// them is heard, everything published before it has been handled.
inline bool roomIsHeard(HxTestClassroomServer &server, int timeoutMs = 10000)
{
    ProbeListener probe;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        server.publish(QStringLiteral("test/probe"), QJsonObject {{"n", 1}});
        if (QTest::qWaitFor([&] { return probe.heard > 0; }, 500))
            return true;
    }
    return false;
}

} // namespace hxtest
