#pragma once

#include <QObject>

// A row of a chat list. Placeholder: its properties come with the list that shows it.
class HxTeacherListViewData : public QObject
{
    Q_OBJECT
public:
    explicit HxTeacherListViewData(QObject *parent = nullptr);
};
