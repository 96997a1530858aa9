#pragma once

#include "hxwhiteboarditem.h"
#include "hxwhiteboardnodeview.h"
#include "hxwhiteboardrectanglenode.h"
#include "hxwhiteboardtextnode.h"

#include <QPointer>

namespace hxtest {

// A page with the owner that the item view is for the nodes it creates, and
// nodes made the way the drawing tools make them.
struct PageFixture
{
    QObject owner;
    HxWhiteboardNodeView page;

    PageFixture() { page.activate(); }

    HxWhiteboardRectangleNode *rectangle(const QRectF &r, const QColor &color = Qt::red, double width = 4)
    {
        auto *node = new HxWhiteboardRectangleNode(&owner);
        node->setStartPoint(r.topLeft());
        node->setEndPoint(r.bottomRight());
        node->setColor(color);
        node->setWidth(width);
        append(node);
        return node;
    }

    HxWhiteboardTextNode *text(const QPoint &at, const QString &text, double fontSize = 14)
    {
        auto *node = new HxWhiteboardTextNode(&owner);
        node->setRect(QRect(at, QSize(1, 1)));
        node->setColor(Qt::black);
        node->setFontSize(fontSize);
        node->setText(text);
        append(node);
        return node;
    }

    void append(HxWhiteboardNode *node)
    {
        auto *item = new HxWhiteboardItem(&page);
        item->setNode(node);
        page.appendNode(node, item);
    }
};

} // namespace hxtest
