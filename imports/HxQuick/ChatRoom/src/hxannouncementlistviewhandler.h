#pragma once

#include <QObject>

// A chat list. Placeholder: its rows come with the messages that fill it.
class HxAnnouncementListViewHandler : public QObject
{
    Q_OBJECT
public:
    explicit HxAnnouncementListViewHandler(QObject *parent = nullptr);
};
