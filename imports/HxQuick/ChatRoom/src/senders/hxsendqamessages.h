#pragma once

#include "hxsendmessage.h"

// Announcements, questions and answers. Announcements and answers go to the
// web API; the lists change only with the server's broadcast.
class HxSendCreateAnnouncementMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;
};

class HxSendDeleteAnnouncementMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;
};

// This client never asks; a question it sends goes on the room's discussion
// topic with the keys every client's parser reads.
class HxSendQuestionMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;
};

class HxSendAnswerMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;
};
