#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxCallMessageInterfacePrivate;

// The call of a student to the stage: the call messages with the student
// (topic callerID + "_" + roomID), the negotiation relayed between the RTC
// signalling server (topic: its address) and the media side (request and
// response maps), and the call state in the kernel's callStatus.
//
// Settings (environment, read when the interface is made):
//   HX_RTC_SERVER_HOST       host name of the RTC signalling server
//   HX_DNS_RESOLVER_ADDRESS  IPv4 address of the HTTP-DNS resolver, optionally ":port"
//   HX_DNS_RESOLVER_ACCOUNT  the resolver account, the first segment of its path
// The resolver's answer is taken only as one literal IP address. Without it
// the host is looked up with the system resolver, without blocking; RTC
// messages wait for the address and are dropped, with a log line, when none
// can be found.
//
// Answers to an invitation count only from the student called, while the
// call is connecting; RTC messages only of this room. SDP and candidate
// texts are never logged.
class HxCallMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxCallMessageInterface(QObject *parent = nullptr);
    ~HxCallMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

    // The RTC server's address the RTC messages go to; empty until known.
    QString rtcServerAddress() const;
    bool isConnectTimerActive() const;

Q_SIGNALS:
    void signalSetCallSdkRequest(const QVariantMap &request);

public Q_SLOTS:
    void slotSendMessage(int isCall);
    void slotSendCallStatusMessage(int isCall);
    void slotSendMessage(const QString &type);
    void slotSetCallOver();
    void slotSendMessage(const QString &type, const QString &content);
    void slotSetCallSdkResponse(const QVariantMap &response);
    void slotTimeout();

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxCallMessageInterface)
    QScopedPointer<HxCallMessageInterfacePrivate> d_ptr;
};
