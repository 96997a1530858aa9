/*
 * Holds one announcement's fields behind getters and setters that notify, and keeps the pictures
 * of its body resolved. Writing the body stores and announces the raw text, then hands it with the
 * current userID to a new HxChatPictureLoader. The loader's callback swaps pieces of the stored
 * body and announces it again, so a view may see several versions of one body. userID must
 * therefore be written before messageBody.
 */
#include "hxannouncementlistviewdata.h"

#include "hxchatpictureloader.h"

class HxAnnouncementListViewDataPrivate
{
public:
    HxChatPictureLoader *pictures = nullptr;
    QString userName;
    QString userID;
    qlonglong messageID = 0;
    QString time;
    QString messageBody;
};

HxAnnouncementListViewData::HxAnnouncementListViewData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxAnnouncementListViewDataPrivate)
{
}

// Defaulted here, where the private class is complete, because QScopedPointer needs the full type
// to delete it.
HxAnnouncementListViewData::~HxAnnouncementListViewData() = default;

QString HxAnnouncementListViewData::userName() const
{
    return d_func()->userName;
}

void HxAnnouncementListViewData::setUserName(const QString &value)
{
    d_func()->userName = value;
    Q_EMIT userNameChanged();
}

QString HxAnnouncementListViewData::userID() const
{
    return d_func()->userID;
}

void HxAnnouncementListViewData::setUserID(const QString &value)
{
    d_func()->userID = value;
    Q_EMIT userIDChanged();
}

qlonglong HxAnnouncementListViewData::messageID() const
{
    return d_func()->messageID;
}

void HxAnnouncementListViewData::setMessageID(qlonglong value)
{
    d_func()->messageID = value;
    Q_EMIT messageIDChanged();
}

QString HxAnnouncementListViewData::time() const
{
    return d_func()->time;
}

void HxAnnouncementListViewData::setTime(const QString &value)
{
    d_func()->time = value;
    Q_EMIT timeChanged();
}

QString HxAnnouncementListViewData::messageBody() const
{
    return d_func()->messageBody;
}

void HxAnnouncementListViewData::setMessageBody(const QString &value)
{
    Q_D(HxAnnouncementListViewData);
    d->messageBody = value;
    Q_EMIT messageBodyChanged();
    // A new body starts its pictures afresh; the old loader's downloads and
    // pauses end with it.
    delete d->pictures;
    d->pictures = new HxChatPictureLoader(this, HxChatPictureLoader::Framed,
                                          [this](const QString &from, const QString &to) {
                                              Q_D(HxAnnouncementListViewData);
                                              // replace() changes every occurrence of from, so a
                                              // picture used twice in the body is updated by one
                                              // call.
                                              d->messageBody.replace(from, to);
                                              Q_EMIT messageBodyChanged();
                                          });
    d->pictures->resolve(value, d->userID);
}
