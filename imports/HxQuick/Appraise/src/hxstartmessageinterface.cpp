/*
 * Subscribes to one path and turns each message into a signal, ignoring its data.
 */
#include "hxstartmessageinterface.h"

HxStartMessageInterface::HxStartMessageInterface(QObject *parent)
    : HxClassroomListener(QStringLiteral("live/appraise_start"), parent)
{
}

void HxStartMessageInterface::handleMessage(const QJsonObject &)
{
    Q_EMIT startSucceed();
}
