/*
 * Builds a student list object whose call-state slot ignores its arguments.
 */
#include "hxstudentlistviewhandler.h"

HxStudentListViewHandler::HxStudentListViewHandler(QObject *parent)
    : QObject(parent)
{
}

void HxStudentListViewHandler::slotChangeIsCallAtUserID(const QString &userID, int status)
{
    Q_UNUSED(userID)
    Q_UNUSED(status)
}
