/*
 * Keeps one stroke anchor and its two handles in a reference-counted block: copying a segment
 * shares the block, and a setter splits off its own copy first if it is shared.
 */
#include "hxstrokesegment.h"

class HxStrokeSegmentData : public QSharedData
{
public:
    QPointF handleIn;
    QPointF point;
    QPointF handleOut;
};

HxStrokeSegment::HxStrokeSegment()
    : d(new HxStrokeSegmentData)
{
}

HxStrokeSegment::HxStrokeSegment(const QPointF &handleIn, const QPointF &point, const QPointF &handleOut)
    : d(new HxStrokeSegmentData)
{
    d->handleIn = handleIn;
    d->point = point;
    d->handleOut = handleOut;
}

// Defaulted here and not in the header, because QSharedDataPointer needs the complete data class
// to copy or delete it.
HxStrokeSegment::HxStrokeSegment(const HxStrokeSegment &other) = default;
HxStrokeSegment &HxStrokeSegment::operator=(const HxStrokeSegment &other) = default;
HxStrokeSegment::~HxStrokeSegment() = default;

QPointF HxStrokeSegment::handleIn() const
{
    return d->handleIn;
}

QPointF HxStrokeSegment::point() const
{
    return d->point;
}

QPointF HxStrokeSegment::handleOut() const
{
    return d->handleOut;
}

void HxStrokeSegment::setHandleIn(const QPointF &handle)
{
    // Non-const access through d detaches, so other copies keep their old handle.
    d->handleIn = handle;
}

void HxStrokeSegment::setHandleOut(const QPointF &handle)
{
    d->handleOut = handle;
}
