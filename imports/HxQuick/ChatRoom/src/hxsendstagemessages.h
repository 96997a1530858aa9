#pragma once

#include "hxsendmessage.h"

// The hands-up switch: to the web API; the broadcast comes back as {"isHandsup"}.
class HxSendHandsupMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;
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
