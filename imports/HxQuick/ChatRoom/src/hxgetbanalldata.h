#pragma once

#include <QObject>

// A loader of room state from the web API. Placeholder: it loads nothing yet.
class HxGetBanAllData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetBanAllData(QObject *parent = nullptr);
};
