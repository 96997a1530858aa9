#pragma once

#include <QObject>

// A row of a chat list. Placeholder: its properties come with the list that shows it.
class HxStudentListViewData : public QObject
{
    Q_OBJECT
public:
    explicit HxStudentListViewData(QObject *parent = nullptr);
};
