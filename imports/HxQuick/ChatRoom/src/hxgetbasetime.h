#pragma once

#include <QObject>

// A loader of room state from the web API. Placeholder: it loads nothing yet.
class HxGetBaseTime : public QObject
{
    Q_OBJECT
public:
    explicit HxGetBaseTime(QObject *parent = nullptr);
};
