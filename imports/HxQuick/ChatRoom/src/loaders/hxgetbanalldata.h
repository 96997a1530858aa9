#pragma once

#include <QObject>

// The room's ban-all switch from the web API, for the ban dialog.
class HxGetBanAllData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetBanAllData(QObject *parent = nullptr);

public Q_SLOTS:
    void slotQueryBanAllData();

Q_SIGNALS:
    void signalBanAllData(int data);
};
