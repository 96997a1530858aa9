#include "hxcancelmessageinterface.h"

HxCancelMessageInterface::HxCancelMessageInterface(QObject *parent)
    : HxClassroomListener(QStringLiteral("live/lottery_cancel"), parent)
{
}

void HxCancelMessageInterface::handleMessage(const QJsonObject &)
{
    Q_EMIT cancelSuccessed();
}
