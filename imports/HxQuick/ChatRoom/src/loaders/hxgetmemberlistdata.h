#pragma once

#include <QObject>
#include <QScopedPointer>

class HxGetMemberListDataPrivate;

// The room's members from the web API, page by page, into the student list
// and both teacher lists; loaded in full again at every MQTT connection.
class HxGetMemberListData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetMemberListData(QObject *parent = nullptr);
    ~HxGetMemberListData() override;

public Q_SLOTS:
    void slotGetMemberListData();
    void slotQueryMemberListData();
    void slotConnected();

private:
    Q_DECLARE_PRIVATE(HxGetMemberListData)
    QScopedPointer<HxGetMemberListDataPrivate> d_ptr;
};
