#pragma once

#include <QObject>

// The room's question switch from the web API, into the question list.
class HxGetBanQuestionData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetBanQuestionData(QObject *parent = nullptr);

public Q_SLOTS:
    void slotQueryBanQuestionData();
};
