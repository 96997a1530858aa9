#pragma once

#include <QObject>

// The room's minimum interval between messages from the web API, for the ban dialog.
class HxGetSpeakIntervalData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetSpeakIntervalData(QObject *parent = nullptr);

public Q_SLOTS:
    void slotQuerySpeakIntervalData();

Q_SIGNALS:
    void signalSpeakIntervalData(int data);
};
