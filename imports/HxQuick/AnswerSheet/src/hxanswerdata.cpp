/*
 * Stores the fields of one answer and signals a field only when its value really changes, so
 * writing back an equal value triggers no bindings.
 */
#include "hxanswerdata.h"

HxAnswerData::HxAnswerData(QObject *parent)
    : QObject(parent)
{
}

// Relies on the parameter being called value and returns early from the enclosing function, so it
// fits only as the whole body of a void setter.
#define HX_SETTER(member, signal)                                                                            \
    if (member == value)                                                                                     \
        return;                                                                                              \
    member = value;                                                                                          \
    Q_EMIT signal();

void HxAnswerData::setQuestionID(int value)
{
    HX_SETTER(m_questionID, questionIDChanged)
}
void HxAnswerData::setUserID(const QString &value)
{
    HX_SETTER(m_userID, userIDChanged)
}
void HxAnswerData::setUserName(const QString &value)
{
    HX_SETTER(m_userName, userNameChanged)
}
void HxAnswerData::setUseTime(int value)
{
    HX_SETTER(m_useTime, useTimeChanged)
}
void HxAnswerData::setAnswer(const QString &value)
{
    HX_SETTER(m_answer, answerChanged)
}
