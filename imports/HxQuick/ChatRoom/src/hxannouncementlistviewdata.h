#pragma once

#include <QObject>

// A row of a chat list. Placeholder: its properties come with the list that shows it.
class HxAnnouncementListViewData : public QObject
{
    Q_OBJECT
public:
    explicit HxAnnouncementListViewData(QObject *parent = nullptr);
};
