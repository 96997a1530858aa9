/*
 * Asks the web API for the time and sets it as the kernel's base time, with the local clock in
 * seconds as fallback.
 */
#include "hxgetbasetime.h"

#include "hxchatkernel.h"
#include "hxpagewalk.h"

#include <QDateTime>

HxGetBaseTime::HxGetBaseTime(QObject *parent)
    : QObject(parent)
{
}

void HxGetBaseTime::slotQueryBaseTime()
{
    hxGetValue(
        this, QStringLiteral("api/user/getTime"), QStringLiteral("time"),
        QStringLiteral("httpGet api/user/getTime failed:"),
        [this](const QJsonValue &value) {
            // Going through QVariant accepts the time as a number or as a string of digits.
            if (HxChatKernel *kernel = hxLoaderKernel(this))
                kernel->setBaseTime(value.toVariant().toLongLong());
        },
        [this] {
            // Message times can still be formed from the local clock.
            if (HxChatKernel *kernel = hxLoaderKernel(this))
                kernel->setBaseTime(QDateTime::currentSecsSinceEpoch());
        });
}
