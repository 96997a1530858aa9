#pragma once

#include <QObject>

// A loader of room state from the web API. Placeholder: it loads nothing yet.
class HxGetMemberListData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetMemberListData(QObject *parent = nullptr);
};
