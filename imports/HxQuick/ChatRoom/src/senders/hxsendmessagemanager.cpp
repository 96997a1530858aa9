/*
 * Holds the fields of one exchange and passes itself to a HxSendMessage, which reads them back in
 * send() and parse(). Outgoing fields have to be set before send(). An incoming message arrives
 * whole through setReceivedMessage() or as path and data through receive(), and receivedApart says
 * which form is current for both received getters. The manager performs no request itself.
 */
#include "hxsendmessagemanager.h"

#include "hxchatkernel.h"
#include "hxsendmessage.h"

#include <QPointer>

class HxSendMessageManagerPrivate
{
public:
    HxSendMessageManagerPrivate(HxSendMessageManager *q, HxSendMessage *message)
        : q_ptr(q)
        , message(message)
        , kernel(HxChatKernel::instance())
    {
    }

    HxSendMessageManager *const q_ptr;
    // Not owned: nothing here deletes it. Only null is checked for, so the object must still exist
    // whenever send() or parse() is called.
    HxSendMessage *const message;
    // Becomes null by itself when the kernel is destroyed. Being const, it is never pointed at a
    // later kernel: a manager made before there is one gets null from kernel() for good.
    const QPointer<HxChatKernel> kernel;
    QString destUserName;
    QString destUserID;
    QString destUserType;
    // Question ids are made from the millisecond clock, which is far beyond the range of a 32-bit
    // int.
    qint64 destMessageID = 0;
    QString exchangeStatus;
    int isPrivateAnswered = 0;
    int speakingStatus = 0;
    int isBanAll = 0;
    int speakInterval = 0;
    int isEnabled = 0;
    int isCall = 0;
    int isHandsup = 0;
    int isAsk = 0;
    QString messageBody;
    QJsonObject receivedMessage;
    // Set by receive(): the message is these two until asked for whole.
    bool receivedApart = false;
    // These two count only while receivedApart is true; setReceivedMessage() empties them.
    QString receivedPath;
    QJsonObject receivedData;
};

HxSendMessageManager::HxSendMessageManager(HxSendMessage *message)
    : d_ptr(new HxSendMessageManagerPrivate(this, message))
{
}

HxSendMessageManager::~HxSendMessageManager() = default;

void HxSendMessageManager::send()
{
    Q_D(HxSendMessageManager);
    if (d->message)
        d->message->send(this);
}

QVariantMap HxSendMessageManager::parse()
{
    Q_D(HxSendMessageManager);
    // Without a message object the map is empty, just as it is when a parser meets a foreign path.
    return d->message ? d->message->parse(this) : QVariantMap();
}

QVariantMap HxSendMessageManager::receive(const QString &path, const QJsonObject &data)
{
    Q_D(HxSendMessageManager);
    // Drops an earlier whole message so that only one form is held. The parts must be stored
    // before parse(), because the parser reads them back through this manager.
    d->receivedMessage = QJsonObject();
    d->receivedApart = true;
    d->receivedPath = path;
    d->receivedData = data;
    return parse();
}

bool HxSendMessageManager::receivedParts(QString *path, QJsonObject *data) const
{
    Q_D(const HxSendMessageManager);
    // On false the two out parameters keep their old values, so callers must test the result
    // first.
    if (!d->receivedApart)
        return false;
    *path = d->receivedPath;
    *data = d->receivedData;
    return true;
}

HxChatKernel *HxSendMessageManager::kernel() const
{
    // If the manager was made under kernel A and instance() now returns B, this gives null even
    // while A is alive.
    HxChatKernel *kernel = d_func()->kernel.data();
    return kernel && kernel == HxChatKernel::instance() ? kernel : nullptr;
}

// Defines a getter that forwards to the kernel method of the same name. It asks instance() and not
// kernel(), so after a change of kernel these values come from the new one while kernel() gives
// null.
#define HX_KERNEL_VALUE(name)                                                                                \
    QString HxSendMessageManager::name() const                                                               \
    {                                                                                                        \
        HxChatKernel *kernel = HxChatKernel::instance();                                                     \
        return kernel ? kernel->name() : QString();                                                          \
    }

HX_KERNEL_VALUE(userName)
HX_KERNEL_VALUE(userID)
HX_KERNEL_VALUE(userType)
HX_KERNEL_VALUE(roomID)
#undef HX_KERNEL_VALUE

QString HxSendMessageManager::destUserName() const
{
    return d_func()->destUserName;
}

void HxSendMessageManager::setDestUserName(const QString &value)
{
    d_func()->destUserName = value;
}

QString HxSendMessageManager::destUserID() const
{
    return d_func()->destUserID;
}

void HxSendMessageManager::setDestUserID(const QString &value)
{
    d_func()->destUserID = value;
}

QString HxSendMessageManager::destUserType() const
{
    return d_func()->destUserType;
}

void HxSendMessageManager::setDestUserType(const QString &value)
{
    d_func()->destUserType = value;
}

qint64 HxSendMessageManager::destMessageID() const
{
    return d_func()->destMessageID;
}

void HxSendMessageManager::setDestMessageID(qint64 value)
{
    d_func()->destMessageID = value;
}

QString HxSendMessageManager::exchangeStatus() const
{
    return d_func()->exchangeStatus;
}

void HxSendMessageManager::setExchangeStatus(const QString &value)
{
    d_func()->exchangeStatus = value;
}

int HxSendMessageManager::isPrivateAnswered() const
{
    return d_func()->isPrivateAnswered;
}

void HxSendMessageManager::setIsPrivateAnswered(int value)
{
    d_func()->isPrivateAnswered = value;
}

int HxSendMessageManager::speakingStatus() const
{
    return d_func()->speakingStatus;
}

void HxSendMessageManager::setSpeakingStatus(int value)
{
    d_func()->speakingStatus = value;
}

int HxSendMessageManager::isBanAll() const
{
    return d_func()->isBanAll;
}

void HxSendMessageManager::setIsBanAll(int value)
{
    d_func()->isBanAll = value;
}

int HxSendMessageManager::speakInterval() const
{
    return d_func()->speakInterval;
}

void HxSendMessageManager::setSpeakInterval(int value)
{
    d_func()->speakInterval = value;
}

int HxSendMessageManager::isEnabled() const
{
    return d_func()->isEnabled;
}

void HxSendMessageManager::setIsEnabled(int value)
{
    d_func()->isEnabled = value;
}

int HxSendMessageManager::isCall() const
{
    return d_func()->isCall;
}

void HxSendMessageManager::setIsCall(int value)
{
    d_func()->isCall = value;
}

int HxSendMessageManager::isHandsup() const
{
    return d_func()->isHandsup;
}

void HxSendMessageManager::setIsHandsup(int value)
{
    d_func()->isHandsup = value;
}

int HxSendMessageManager::isAsk() const
{
    return d_func()->isAsk;
}

void HxSendMessageManager::setIsAsk(int value)
{
    d_func()->isAsk = value;
}

QString HxSendMessageManager::messageBody() const
{
    return d_func()->messageBody;
}

void HxSendMessageManager::setMessageBody(const QString &value)
{
    // Stored as it comes; the senders that carry content test it with contentArray() only when
    // they send.
    d_func()->messageBody = value;
}

QJsonObject HxSendMessageManager::receivedMessage() const
{
    Q_D(const HxSendMessageManager);
    // The joined object is built at each call and not stored, so receivedParts() still returns
    // true afterwards.
    if (d->receivedApart)
        return QJsonObject {{QStringLiteral("path"), d->receivedPath}, {QStringLiteral("data"), d->receivedData}};
    return d->receivedMessage;
}

void HxSendMessageManager::setReceivedMessage(const QJsonObject &value)
{
    Q_D(HxSendMessageManager);
    // The flag has to fall together with the old parts: if it stayed true, receivedMessage() would
    // go on returning those parts instead of the new value.
    d->receivedApart = false;
    d->receivedPath.clear();
    d->receivedData = QJsonObject();
    d->receivedMessage = value;
}
