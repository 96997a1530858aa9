/*
 * Answers each user lookup with an empty map and ignores both slots, so the kernel's
 * setActivePusher() ends with empty pusher details.
 */
#include "hxteacherlistviewhandler.h"

HxTeacherListViewHandler::HxTeacherListViewHandler(QObject *parent)
    : QObject(parent)
{
}

QVariantMap HxTeacherListViewHandler::userInfoAtUserID(const QString &userID) const
{
    Q_UNUSED(userID)
    return {};
}

void HxTeacherListViewHandler::slotMoveToFirst(const QString &pusher)
{
    Q_UNUSED(pusher)
}

void HxTeacherListViewHandler::slotSetButtonText(const QString &text)
{
    Q_UNUSED(text)
}
