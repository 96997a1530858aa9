#pragma once

#include "hxsendmessage.h"

#include <QPair>

// The room's moderation switches. Each change goes to the web API as a PUT
// with a one-key body; the lists change only with the server's broadcast.
class HxSendModerationMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using Keys = QList<QPair<QString, QString>>;

    // path: the broadcast's path; keys: its data keys and their map keys.
    HxSendModerationMessage(const QString &path, const Keys &keys, QObject *parent);

    // {map key: received value} for each key present; empty for another
    // path or a "data" that is no object.
    QVariantMap parse(HxSendMessageManager *manager) override;

protected:
    void put(const QString &path, const QString &key, int value, const QString &failurePrefix);

private:
    const QString m_path;
    const Keys m_keys;
};

class HxSendBanAllMessage : public HxSendModerationMessage
{
    Q_OBJECT
public:
    explicit HxSendBanAllMessage(QObject *parent);
    void send(HxSendMessageManager *manager) override;
};

class HxSendBanOneMessage : public HxSendModerationMessage
{
    Q_OBJECT
public:
    explicit HxSendBanOneMessage(QObject *parent);
    void send(HxSendMessageManager *manager) override;
};

class HxSendBanQuestionMessage : public HxSendModerationMessage
{
    Q_OBJECT
public:
    explicit HxSendBanQuestionMessage(QObject *parent);
    void send(HxSendMessageManager *manager) override;
};

class HxSendSpeakIntervalMessage : public HxSendModerationMessage
{
    Q_OBJECT
public:
    explicit HxSendSpeakIntervalMessage(QObject *parent);
    void send(HxSendMessageManager *manager) override;
};

class HxSendOustMessage : public HxSendModerationMessage
{
    Q_OBJECT
public:
    explicit HxSendOustMessage(QObject *parent);
    void send(HxSendMessageManager *manager) override;
};

// "api/v1/users/" + the user id as one path segment: "a/b" goes as "a%2Fb",
// so an id can never name another resource.
QString hxUserPath(const QString &userID);
