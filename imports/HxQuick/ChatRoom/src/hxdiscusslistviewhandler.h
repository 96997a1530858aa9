#pragma once

#include <QObject>

// The list of one discussion board. Placeholder: it holds no rows and
// loads no history yet.
class HxDiscussListViewHandler : public QObject
{
    Q_OBJECT
public:
    explicit HxDiscussListViewHandler(QObject *parent = nullptr);

public Q_SLOTS:
    void slotLoadMoreData(bool isFromDiscussBoard, bool isFirstPage);
    void slotLoadMoreData(bool isFromDiscussBoard);
};
