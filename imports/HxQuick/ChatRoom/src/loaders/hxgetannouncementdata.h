#pragma once

#include <QObject>
#include <QScopedPointer>

class HxGetAnnouncementDataPrivate;

// The room's announcements from the web API, page by page.
class HxGetAnnouncementData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetAnnouncementData(QObject *parent = nullptr);
    ~HxGetAnnouncementData() override;

public Q_SLOTS:
    void slotGetAnnouncementData();
    void slotQueryPartAnnouncementData();

private:
    Q_DECLARE_PRIVATE(HxGetAnnouncementData)
    QScopedPointer<HxGetAnnouncementDataPrivate> d_ptr;
};
