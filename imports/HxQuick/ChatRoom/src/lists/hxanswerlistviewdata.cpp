/*
 * Stores an answer's fields and tells QML of each write. The plain fields are kept as given; the
 * body is published at once and then passed to a picture loader, whose callback edits the stored
 * copy and publishes it again. That loader belongs to one body: each body write replaces it, even
 * when the text is the same.
 */
#include "hxanswerlistviewdata.h"

#include "hxchatpictureloader.h"

class HxAnswerListViewDataPrivate
{
public:
    HxChatPictureLoader *pictures = nullptr;
    QString userName;
    QString userID;
    qlonglong messageID = 0;
    qlonglong destMessageID = 0;
    QString time;
    int isPrivateAnswered = 0;
    QString messageBody;
};

HxAnswerListViewData::HxAnswerListViewData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxAnswerListViewDataPrivate)
{
}

HxAnswerListViewData::~HxAnswerListViewData() = default;

QString HxAnswerListViewData::userName() const
{
    return d_func()->userName;
}

void HxAnswerListViewData::setUserName(const QString &value)
{
    d_func()->userName = value;
    Q_EMIT userNameChanged();
}

QString HxAnswerListViewData::userID() const
{
    return d_func()->userID;
}

void HxAnswerListViewData::setUserID(const QString &value)
{
    d_func()->userID = value;
    Q_EMIT userIDChanged();
}

qlonglong HxAnswerListViewData::messageID() const
{
    return d_func()->messageID;
}

void HxAnswerListViewData::setMessageID(qlonglong value)
{
    d_func()->messageID = value;
    Q_EMIT messageIDChanged();
}

qlonglong HxAnswerListViewData::destMessageID() const
{
    return d_func()->destMessageID;
}

void HxAnswerListViewData::setDestMessageID(qlonglong value)
{
    d_func()->destMessageID = value;
    Q_EMIT destMessageIDChanged();
}

QString HxAnswerListViewData::time() const
{
    return d_func()->time;
}

void HxAnswerListViewData::setTime(const QString &value)
{
    d_func()->time = value;
    Q_EMIT timeChanged();
}

int HxAnswerListViewData::isPrivateAnswered() const
{
    return d_func()->isPrivateAnswered;
}

void HxAnswerListViewData::setIsPrivateAnswered(int value)
{
    d_func()->isPrivateAnswered = value;
    Q_EMIT isPrivateAnsweredChanged();
}

QString HxAnswerListViewData::messageBody() const
{
    return d_func()->messageBody;
}

void HxAnswerListViewData::setMessageBody(const QString &value)
{
    Q_D(HxAnswerListViewData);
    d->messageBody = value;
    Q_EMIT messageBodyChanged();
    // A new body starts its pictures afresh; the old loader's downloads and
    // pauses end with it.
    delete d->pictures;
    // The callback captures this and edits d->messageBody rather than value, so replacements build
    // on each other when a body holds several pictures.
    d->pictures = new HxChatPictureLoader(this, HxChatPictureLoader::Plain,
                                          [this](const QString &from, const QString &to) {
                                              Q_D(HxAnswerListViewData);
                                              d->messageBody.replace(from, to);
                                              Q_EMIT messageBodyChanged();
                                          });
    // resolve() comes after the body is stored, so a replacement made during the call already
    // finds the new text. userID is read here, so it has to be set before the body.
    d->pictures->resolve(value, d->userID);
}
