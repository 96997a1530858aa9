#pragma once

#include <QObject>

// A loader of room state from the web API. Placeholder: it loads nothing yet.
class HxGetBanQuestionData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetBanQuestionData(QObject *parent = nullptr);
};
