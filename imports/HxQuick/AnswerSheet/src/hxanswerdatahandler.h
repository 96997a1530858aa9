#pragma once

#include "hxanswerdata.h"

#include <hxlistmodel.h>

// The answers of the running question, in arrival order, for QML views.
// The items are its children; clear() deletes them.
class HxAnswerDataHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *answerDatas READ answerDatas CONSTANT)

public:
    explicit HxAnswerDataHandler(QObject *parent = nullptr);

    QAbstractListModel *answerDatas() const;
    HxListModel<HxAnswerData> *list() const { return m_list; }
    // Makes the item (with this handler as parent) and appends it.
    HxAnswerData *append(const QVariantMap &item);
    void clear();

private:
    HxListModel<HxAnswerData> *const m_list;
};
