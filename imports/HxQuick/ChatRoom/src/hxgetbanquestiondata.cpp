/*
 * Hands the parent to QObject; construction sends no request.
 */
#include "hxgetbanquestiondata.h"

HxGetBanQuestionData::HxGetBanQuestionData(QObject *parent)
    : QObject(parent)
{
}
