/*
 * Turns the maps built by the answer listener into items owned by the handler and keeps them in a
 * model. The key names read in append() must match those the listener writes.
 */
#include "hxanswerdatahandler.h"

#include <QVariantMap>

HxAnswerDataHandler::HxAnswerDataHandler(QObject *parent)
    : QObject(parent)
    , m_list(new HxListModel<HxAnswerData>(this))
{
}

QAbstractListModel *HxAnswerDataHandler::answerDatas() const
{
    return m_list;
}

HxAnswerData *HxAnswerDataHandler::append(const QVariantMap &item)
{
    auto *data = new HxAnswerData(this);
    data->setQuestionID(item.value(QStringLiteral("questionID")).toInt());
    data->setUserID(item.value(QStringLiteral("userID")).toString());
    data->setUserName(item.value(QStringLiteral("userName")).toString());
    data->setUseTime(item.value(QStringLiteral("useTime")).toInt());
    data->setAnswer(item.value(QStringLiteral("answer")).toString());
    // Appended last, so that views meet the item with its fields already filled.
    m_list->append(data);
    return data;
}

void HxAnswerDataHandler::clear()
{
    m_list->clear();
}
