#pragma once

#include "hxstrokesegment.h"

#include <QVector>

#include <array>

// Fits a chain of cubic Bézier curves to the points of one pencil stroke:
// a least-squares fit per run of points, up to five Newton-Raphson
// refinements of the point parameters, and a split at the worst point when
// the run still strays too far. Every interior point of an accepted run lies
// closer than sqrt(tolerance) to its curve; the ends of each run are anchors.
class HxStrokeFitter
{
public:
    using Curve = std::array<QPointF, 4>;

    HxStrokeFitter(const QVector<QPointF> &points, double tolerance);

    HxStrokeSegmentList fit();

    static QPointF bezierPoint(int degree, const QPointF *controls, double t);

private:
    void fitCurveRange(int first, int last, const QPointF &tan1, const QPointF &tan2);
    QVector<double> chordParameters(int first, int last) const;
    Curve solveControlPoints(int first, int last, const QVector<double> &u, const QPointF &tan1,
                             const QPointF &tan2) const;
    bool refineParameters(int first, int last, QVector<double> &u, const Curve &curve) const;
    double largestDeviation(int first, int last, const QVector<double> &u, const Curve &curve,
                            int *split) const;
    void appendCurve(const Curve &curve);

    const QVector<QPointF> &m_points;
    double m_error;
    HxStrokeSegmentList m_segments;
};
