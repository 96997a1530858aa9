#pragma once

#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>
#include <QVariantMap>

class HxChatKernel;
class HxSendMessage;
class HxSendMessageManagerPrivate;

// The fields of one exchange of a message interface, driving its message
// object. Setters store without comparing; userName() .. roomID() read the
// chat kernel at the moment of the call (empty without a kernel).
//
// The manager remembers the kernel that was current when it was made:
// kernel() is that kernel while it is alive and still HxChatKernel::instance(),
// else null. An interface acts on a message only when kernel() is set, so a
// message after the kernel is gone touches nothing freed, and with two
// engines only the current kernel's interfaces act.
class HxSendMessageManager : public QObject
{
    Q_OBJECT
public:
    explicit HxSendMessageManager(HxSendMessage *message);
    ~HxSendMessageManager() override;

    void send();
    QVariantMap parse();
    // As setReceivedMessage({"path", "data"}), then parse(); the two are kept
    // apart, and joined only when receivedMessage() is asked for.
    QVariantMap receive(const QString &path, const QJsonObject &data);
    // The path and data that receive() was given, when it was the last to
    // set the received message; false after setReceivedMessage().
    bool receivedParts(QString *path, QJsonObject *data) const;
    HxChatKernel *kernel() const;

    QString userName() const;
    QString userID() const;
    QString userType() const;
    QString roomID() const;

    QString destUserName() const;
    void setDestUserName(const QString &value);
    QString destUserID() const;
    void setDestUserID(const QString &value);
    QString destUserType() const;
    void setDestUserType(const QString &value);
    qint64 destMessageID() const;
    void setDestMessageID(qint64 value);
    QString exchangeStatus() const;
    void setExchangeStatus(const QString &value);
    int isPrivateAnswered() const;
    void setIsPrivateAnswered(int value);
    int speakingStatus() const;
    void setSpeakingStatus(int value);
    int isBanAll() const;
    void setIsBanAll(int value);
    int speakInterval() const;
    void setSpeakInterval(int value);
    int isEnabled() const;
    void setIsEnabled(int value);
    int isCall() const;
    void setIsCall(int value);
    int isHandsup() const;
    void setIsHandsup(int value);
    int isAsk() const;
    void setIsAsk(int value);
    QString messageBody() const;
    void setMessageBody(const QString &value);
    QJsonObject receivedMessage() const;
    void setReceivedMessage(const QJsonObject &value);

private:
    Q_DECLARE_PRIVATE(HxSendMessageManager)
    QScopedPointer<HxSendMessageManagerPrivate> d_ptr;
};
