#pragma once

#include "hxreadyinfo.h"

#include "hxcontactfiltermode.h"
#include "hxmasteruser.h"

#include <hxlistmodel.h>

#include <QJsonObject>

class HxReadyInfoPrivate
{
public:
    explicit HxReadyInfoPrivate(HxReadyInfo *owner);

    // "yyyy-MM-dd hh:mm:ss" without its seconds. A time of day that has no
    // seconds stays whole, so "19:30" is not cut to its hour.
    static QString withoutSeconds(const QString &text);
    // A room id goes into object names and local paths.
    static bool isSafeRoomId(const QString &roomId);

    void parseRoom(const QJsonObject &record, bool fromMqtt);
    void onRoomCopy();
    void onContactCopy();
    void mergeContact(const QJsonObject &record);
    void removeContact(const QString &userId);
    void updateContactsModified();
    void setContactsModified(bool modified);
    void connectToBroker();
    int rowOf(const QString &userId) const;

    HxReadyInfo *owner;
    bool isLocked = true;
    int isAsk = 0;
    int advance = 0;
    int onlineNum = 1;
    QString roomName;
    QString roomId;
    QString status;
    QString address;
    QString area;
    QString city;
    QString spare;
    QString endTime;
    QString officeType;
    QString remark;
    QString province;
    QString startTime;
    QString bannedTime;
    QString updateTime;
    bool contactsModified = false;
    HxListModel<HxMasterUser> *contacts = nullptr;
    HxContactFilterMode *contactFilter = nullptr;
    QJsonObject roomRecord;
    bool connectedOnce = false;
};
