#pragma once

#include <QObject>
#include <QScopedPointer>

class HxHistoryInfoPrivate;

// The history view's place in the kernel; the list itself is
// HxLearnRecordList, which the view creates.
class HxHistoryInfo : public QObject
{
    Q_OBJECT

public:
    explicit HxHistoryInfo(QObject *parent = nullptr);
    ~HxHistoryInfo() override;

private:
    QScopedPointer<HxHistoryInfoPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxHistoryInfo)
};
