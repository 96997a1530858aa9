#pragma once

#include <QObject>

// A loader of room state from the web API. Placeholder: it loads nothing yet.
class HxGetAnnouncementData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetAnnouncementData(QObject *parent = nullptr);
};
