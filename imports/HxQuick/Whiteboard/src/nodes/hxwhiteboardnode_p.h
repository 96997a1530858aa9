/*
 * Holds the state behind a node: its list links, dirty flags, cached outline and current picture.
 * Subclass privates extend it, and the three helpers serve as the steps of the node's render().
 */
#pragma once

#include "hxwhiteboardnode.h"

#include <QPixmap>

class HxWhiteboardNodePrivate
{
    Q_DECLARE_PUBLIC(HxWhiteboardNode)

public:
    explicit HxWhiteboardNodePrivate(HxWhiteboardNode *q);
    // Virtual because the node deletes subclass privates through a pointer to this base.
    virtual ~HxWhiteboardNodePrivate();

    static HxWhiteboardNodePrivate *get(HxWhiteboardNode *node) { return node->d_func(); }
    static const HxWhiteboardNodePrivate *get(const HxWhiteboardNode *node) { return node->d_func(); }

    void updateGeometry();
    bool prepareBuffer(const QRectF &box, qreal ratio);
    void writeBuffer(qreal ratio);

    HxWhiteboardNode *const q_ptr;
    // Neighbours in the page's node list; both null while unlinked.
    HxWhiteboardNode *previous = nullptr;
    HxWhiteboardNode *next = nullptr;
    bool bufferDirty = false;
    bool geometryDirty = false;
    QPainterPath outline;
    QRectF outlineHitBox;
    QUrl bufferUrl;
    QPixmap buffer;
    bool visible = false;
    bool selected = false;
};
