/*
 * Builds an object that has only its parent and starts nothing.
 */
#include "hxgetquestiondata.h"

HxGetQuestionData::HxGetQuestionData(QObject *parent)
    : QObject(parent)
{
}
