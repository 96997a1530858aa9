/*
 * Builds a bare QObject whose lifetime follows the parent passed in.
 */
#include "hxquestionanswerlistviewhandler.h"

HxQuestionAnswerListViewHandler::HxQuestionAnswerListViewHandler(QObject *parent)
    : QObject(parent)
{
}
