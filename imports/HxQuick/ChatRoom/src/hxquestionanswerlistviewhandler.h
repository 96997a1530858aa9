#pragma once

#include <QObject>

// A chat list. Placeholder: its rows come with the messages that fill it.
class HxQuestionAnswerListViewHandler : public QObject
{
    Q_OBJECT
public:
    explicit HxQuestionAnswerListViewHandler(QObject *parent = nullptr);
};
