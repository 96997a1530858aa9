/*
 * Builds a bare QObject that carries only its parent link.
 */
#include "hxquestionlistviewdata.h"

HxQuestionListViewData::HxQuestionListViewData(QObject *parent)
    : QObject(parent)
{
}
