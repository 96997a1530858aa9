/*
 * Accepts requests for more rows and ignores them for now.
 */
#include "hxdiscusslistviewhandler.h"

HxDiscussListViewHandler::HxDiscussListViewHandler(QObject *parent)
    : QObject(parent)
{
}

void HxDiscussListViewHandler::slotLoadMoreData(bool isFromDiscussBoard, bool isFirstPage)
{
    Q_UNUSED(isFromDiscussBoard)
    Q_UNUSED(isFirstPage)
}

// Short form for later pages: isFirstPage is false.
void HxDiscussListViewHandler::slotLoadMoreData(bool isFromDiscussBoard)
{
    slotLoadMoreData(isFromDiscussBoard, false);
}
