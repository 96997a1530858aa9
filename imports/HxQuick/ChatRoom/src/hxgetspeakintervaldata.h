#pragma once

#include <QObject>

// A loader of room state from the web API. Placeholder: it loads nothing yet.
class HxGetSpeakIntervalData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetSpeakIntervalData(QObject *parent = nullptr);
};
