/*
 * Backs one board row with plain stored fields and a body whose pictures are resolved after it is
 * first published. Setters write and notify without comparing, and only the body setter does more:
 * it publishes the text, drops the previous loader, and starts a new one with the userID held at
 * that time. From then on the stored body can change through the loader's callback, so
 * messageBody() need not return what was last set.
 */
#include "hxdiscusslistviewdata.h"

#include "hxchatpictureloader.h"

class HxDiscussListViewDataPrivate
{
public:
    HxChatPictureLoader *pictures = nullptr;
    QString userName;
    QString userID;
    qlonglong messageID = 0;
    QString userType;
    QString time;
    // 1 marks a time tip made by HxBoardReceiver; history rows from the server carry 0.
    int isSpecialMessage = 0;
    QString headImage;
    QString messageBody;
};

HxDiscussListViewData::HxDiscussListViewData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDiscussListViewDataPrivate)
{
}

HxDiscussListViewData::~HxDiscussListViewData() = default;

QString HxDiscussListViewData::userName() const
{
    return d_func()->userName;
}

void HxDiscussListViewData::setUserName(const QString &value)
{
    d_func()->userName = value;
    Q_EMIT userNameChanged();
}

QString HxDiscussListViewData::userID() const
{
    return d_func()->userID;
}

void HxDiscussListViewData::setUserID(const QString &value)
{
    d_func()->userID = value;
    Q_EMIT userIDChanged();
}

qlonglong HxDiscussListViewData::messageID() const
{
    return d_func()->messageID;
}

void HxDiscussListViewData::setMessageID(qlonglong value)
{
    d_func()->messageID = value;
    Q_EMIT messageIDChanged();
}

QString HxDiscussListViewData::userType() const
{
    return d_func()->userType;
}

void HxDiscussListViewData::setUserType(const QString &value)
{
    d_func()->userType = value;
    Q_EMIT userTypeChanged();
}

QString HxDiscussListViewData::time() const
{
    return d_func()->time;
}

void HxDiscussListViewData::setTime(const QString &value)
{
    d_func()->time = value;
    Q_EMIT timeChanged();
}

int HxDiscussListViewData::isSpecialMessage() const
{
    return d_func()->isSpecialMessage;
}

void HxDiscussListViewData::setIsSpecialMessage(int value)
{
    d_func()->isSpecialMessage = value;
    Q_EMIT isSpecialMessageChanged();
}

QString HxDiscussListViewData::headImage() const
{
    return d_func()->headImage;
}

void HxDiscussListViewData::setHeadImage(const QString &value)
{
    d_func()->headImage = value;
    Q_EMIT headImageChanged();
}

QString HxDiscussListViewData::messageBody() const
{
    return d_func()->messageBody;
}

void HxDiscussListViewData::setMessageBody(const QString &value)
{
    Q_D(HxDiscussListViewData);
    d->messageBody = value;
    Q_EMIT messageBodyChanged();
    // A new body starts its pictures afresh; the old loader's downloads and
    // pauses end with it.
    delete d->pictures;
    d->pictures = new HxChatPictureLoader(this, HxChatPictureLoader::Framed,
                                          [this](const QString &from, const QString &to) {
                                              Q_D(HxDiscussListViewData);
                                              // Works on the stored body, so several pictures
                                              // replaced one after another add up, and every
                                              // occurrence of from is changed.
                                              d->messageBody.replace(from, to);
                                              Q_EMIT messageBodyChanged();
                                          });
    // The value as given is passed, not the stored body, and the call comes last because a
    // replacement during it needs the new body in place.
    d->pictures->resolve(value, d->userID);
}
