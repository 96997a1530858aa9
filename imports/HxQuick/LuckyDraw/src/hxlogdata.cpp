/*
 * Stores a winner's texts and signals a change only when the new value differs from the one held.
 */
#include "hxlogdata.h"

HxLogData::HxLogData(QObject *parent)
    : QObject(parent)
{
}

void HxLogData::setUserID(const QString &value)
{
    if (m_userID == value)
        return;
    m_userID = value;
    Q_EMIT userIDChanged();
}

void HxLogData::setUserName(const QString &value)
{
    if (m_userName == value)
        return;
    m_userName = value;
    Q_EMIT userNameChanged();
}
