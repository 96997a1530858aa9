/*
 * Reads is_ask from the web API and sets it as isBanQuestion on the kernel's question list; the
 * kernel is looked up when the value arrives, and without one the value is dropped.
 */
#include "hxgetbanquestiondata.h"

#include "hxchatkernel.h"
#include "hxpagewalk.h"
#include "hxquestionanswerlistviewhandler.h"

HxGetBanQuestionData::HxGetBanQuestionData(QObject *parent)
    : QObject(parent)
{
}

void HxGetBanQuestionData::slotQueryBanQuestionData()
{
    hxGetValue(this, QStringLiteral("api/v1/ask_status"), QStringLiteral("is_ask"),
               QStringLiteral("httpGet api/v1/ask_status failed:"), [this](const QJsonValue &value) {
                   if (HxChatKernel *kernel = hxLoaderKernel(this))
                       kernel->allQuestionListViewHandler()->setIsBanQuestion(value.toInt());
               });
}
