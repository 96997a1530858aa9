#pragma once

#include <QObject>

// A loader of room state from the web API. Placeholder: it loads nothing yet.
class HxGetQuestionData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetQuestionData(QObject *parent = nullptr);
};
