#pragma once

#include "hxsendmessage.h"

#include <QPointer>

class HxWebReply;

// The hands-up switch: to the web API; the broadcast comes back as {"isHandsup"}.
class HxSendHandsupMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;

private:
    void post(int status);

    // One post at a time: two in flight may reach the server over parallel
    // connections in the other order and leave it with the older state.
    // While one is under way only the newest state waits.
    QPointer<HxWebReply> m_posting;
    int m_waiting = -1;
};

// The microphone exchange between teachers: published on "sys_" + room id
// with all seven fields, empty ones included.
class HxSendExchangeMicrophoneMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;
};

// The call state for the web service: asks whether a call is on record,
// then reports this one. The fields are taken when the report is issued, so
// a second report before the first's answer does not change the first.
class HxSendCallMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;
};
