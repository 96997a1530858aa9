#pragma once

#include "hxstudentlistviewdata.h"

class HxStudentListViewHandlerPrivate;

class HxStudentListViewDataPrivate
{
public:
    QString userName;
    QString pinYin;
    QString userID;
    QString systemType;
    qlonglong messageID = 0;
    int isBan = 0;
    int isOust = 0;
    int isCall = 0;
    int isHandsup = 0;
    qlonglong handsupTime = 0;
    // Kept by the list that holds the item: its row and the id it is filed under.
    HxStudentListViewHandlerPrivate *list = nullptr;
    int row = -1;
    QString indexedID;
};

// The list follows writes that QML makes to an item it holds.
void hxStudentUserIDChanged(HxStudentListViewHandlerPrivate *list, HxStudentListViewData *item);
void hxStudentIsCallChanged(HxStudentListViewHandlerPrivate *list, HxStudentListViewData *item);
