#pragma once

#include <QObject>

// The server's clock from the web API, the local clock when it cannot be read.
class HxGetBaseTime : public QObject
{
    Q_OBJECT
public:
    explicit HxGetBaseTime(QObject *parent = nullptr);

public Q_SLOTS:
    void slotQueryBaseTime();
};
