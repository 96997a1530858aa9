/*
 * Lets a cancel message through as cancelSuccessed only after two checks in turn: its sender, then
 * the handler's confirmation.
 */
#include "hxcancelmessageinterface.h"

#include "hxhttphandler.h"

#include <hxwebservice.h>

#include <QJsonObject>

HxCancelMessageInterface::HxCancelMessageInterface(QObject *parent)
    : HxClassroomListener(QStringLiteral("live/lottery_cancel"), parent)
{
}

HxHttpHandler *HxCancelMessageInterface::handler() const
{
    return m_handler;
}

void HxCancelMessageInterface::setHandler(QObject *object)
{
    HxHttpHandler *handler = qobject_cast<HxHttpHandler *>(object);
    // An object of another type still goes on as null, so it clears a handler set earlier.
    if (object && !handler)
        qWarning("lottery cancel: the handler is no lucky draw handler (%s)", object->metaObject()->className());
    if (m_handler == handler)
        return;
    m_handler = handler;
    Q_EMIT handlerChanged();
}

void HxCancelMessageInterface::handleMessage(const QJsonObject &data)
{
    const QJsonValue sender = data.value(QLatin1String("uuid"));
    // A uuid that is present but not a string reads as empty and is compared as that.
    if (!sender.isUndefined() && sender.toString() != HxWebService::instance()->userid())
        return;
    // With no handler, or one since destroyed, the sender check alone decides.
    if (m_handler && !m_handler->takeCancelConfirmation(data))
        return;
    Q_EMIT cancelSuccessed();
}
