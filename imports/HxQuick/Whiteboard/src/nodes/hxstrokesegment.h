#pragma once

#include <QList>
#include <QPointF>
#include <QSharedDataPointer>

class HxStrokeSegmentData;

// One anchor of a fitted pencil stroke with its two control handles, both
// relative to the anchor. Consecutive segments s and t make the cubic from
// s.point() through s.point() + s.handleOut() and t.point() + t.handleIn()
// to t.point(). Copies share their data until one of them is changed.
class HxStrokeSegment
{
public:
    HxStrokeSegment();
    HxStrokeSegment(const QPointF &handleIn, const QPointF &point, const QPointF &handleOut);
    HxStrokeSegment(const HxStrokeSegment &other);
    HxStrokeSegment &operator=(const HxStrokeSegment &other);
    ~HxStrokeSegment();

    QPointF handleIn() const;
    QPointF point() const;
    QPointF handleOut() const;
    void setHandleIn(const QPointF &handle);
    void setHandleOut(const QPointF &handle);

private:
    QSharedDataPointer<HxStrokeSegmentData> d;
};

using HxStrokeSegmentList = QList<HxStrokeSegment>;
