/*
 * Fits a chain of cubic Bézier curves to a list of points. For a run of points, fitCurveRange()
 * gives each point a parameter, solves for the handle lengths, measures the worst deviation and
 * refines the parameters for another try. If no try is good enough, it splits the run at the worst
 * point and fits both halves. The left half must come first, because appendCurve() completes the
 * last segment in the list and adds the next one.
 */
#include "hxstrokefitter_p.h"

#include <QtMath>

#include <algorithm>

namespace {

constexpr double epsilon = 1e-12;

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(const QPointF &v)
{
    return std::sqrt(dot(v, v));
}

// v stretched or shrunk to the given length; a vector without direction stays zero.
QPointF scale(const QPointF &v, double to)
{
    const double l = length(v);
    return l <= epsilon ? QPointF() : v * (to / l);
}

} // namespace

// A tolerance below 1 is raised to 1.
HxStrokeFitter::HxStrokeFitter(const QVector<QPointF> &points, double tolerance)
    : m_points(points)
    , m_error(std::max(tolerance, 1.0))
{
}

HxStrokeSegmentList HxStrokeFitter::fit()
{
    m_segments.clear();
    const int n = m_points.size();
    if (n == 0)
        return m_segments;
    // The first segment starts without handles; the first appended curve sets its outgoing one. A
    // single point yields just this segment.
    m_segments.append(HxStrokeSegment(QPointF(), m_points.first(), QPointF()));
    // Both end tangents point into the stroke: from the first point to the second, and from the
    // last back to the one before it.
    if (n >= 2)
        fitCurveRange(0, n - 1, m_points[1] - m_points[0], m_points[n - 2] - m_points[n - 1]);
    return m_segments;
}

void HxStrokeFitter::fitCurveRange(int first, int last, const QPointF &tan1, const QPointF &tan2)
{
    const QPointF &p1 = m_points[first];
    const QPointF &p2 = m_points[last];
    // Two points need no fitting: each handle is a third of their distance, so 30 apart gives
    // handles of 10. This also ends the recursion.
    if (last - first == 1) {
        const double d = length(p2 - p1) / 3;
        appendCurve({p1, p1 + scale(tan1, d), p2 + scale(tan2, d), p2});
        return;
    }
    QVector<double> u = chordParameters(first, last);
    if (u.isEmpty()) {
        // All points of the run coincide: nothing to fit, the run is that point.
        appendCurve({p1, p1, p1, p1});
        return;
    }
    // As m_error is at least 1, its square is the limit. With m_error 4, a first deviation of 16
    // or more splits at once, while one from 4 up to 16 is refined, and each later pass must beat
    // the one before.
    double limit = std::max(m_error, m_error * m_error);
    bool inOrder = true;
    // The split stays strictly inside the run, so both halves are shorter than the whole.
    int split = first + 1;
    for (int pass = 0; pass < 5; ++pass) {
        const Curve curve = solveControlPoints(first, last, u, tan1, tan2);
        const double err = largestDeviation(first, last, u, curve, &split);
        // err is a squared distance: with m_error 4, points must lie less than 2 from the curve.
        if (err < m_error && inOrder) {
            appendCurve(curve);
            return;
        }
        if (err >= limit)
            break;
        inOrder = refineParameters(first, last, u, curve);
        limit = err;
    }
    // The line through the split's neighbours is the tangent for both halves, with opposite signs,
    // so the curves join without a corner.
    const QPointF c = m_points[split - 1] - m_points[split + 1];
    fitCurveRange(first, split, tan1, c);
    fitCurveRange(split, last, -c, tan2);
}

// Chord-length parameters of the run, from 0 to 1; empty when the run has no length.
QVector<double> HxStrokeFitter::chordParameters(int first, int last) const
{
    const int m = last - first;
    QVector<double> u(m + 1, 0.0);
    // Gaps of 10 and 30 give the parameters 0, 0.25 and 1 after the division.
    for (int k = 1; k <= m; ++k)
        u[k] = u[k - 1] + length(m_points[first + k] - m_points[first + k - 1]);
    if (!(u[m] > 0))
        return {};
    for (int k = 1; k <= m; ++k)
        u[k] /= u[m];
    return u;
}

// Least-squares fit with fixed end points and fixed handle directions; only the two handle
// lengths, alpha1 and alpha2, are unknown.
HxStrokeFitter::Curve HxStrokeFitter::solveControlPoints(int first, int last, const QVector<double> &u,
                                                         const QPointF &tan1, const QPointF &tan2) const
{
    const QPointF p1 = m_points[first];
    const QPointF p2 = m_points[last];
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (int i = 0; i <= last - first; ++i) {
        const double s = u[i];
        const double t = 1 - s;
        const double b = 3 * s * t;
        const double b0 = t * t * t, b1 = b * t, b2 = b * s, b3 = s * s * s;
        const QPointF a1 = scale(tan1, b1);
        const QPointF a2 = scale(tan2, b2);
        const QPointF r = m_points[first + i] - p1 * (b0 + b1) - p2 * (b2 + b3);
        c00 += dot(a1, a1);
        c01 += dot(a1, a2);
        c11 += dot(a2, a2);
        x0 += dot(a1, r);
        x1 += dot(a2, r);
    }
    double alpha1 = 0, alpha2 = 0;
    const double det = c00 * c11 - c01 * c01;
    // A determinant near zero means that the two equations do not settle both lengths, as with a
    // zero tangent; one shared length is then used.
    if (std::abs(det) > epsilon) {
        alpha1 = (x0 * c11 - x1 * c01) / det;
        alpha2 = (c00 * x1 - c01 * x0) / det;
    } else if (std::abs(c00 + c01) > epsilon) {
        alpha1 = alpha2 = x0 / (c00 + c01);
    } else if (std::abs(c01 + c11) > epsilon) {
        alpha1 = alpha2 = x1 / (c01 + c11);
    }

    const double len = length(p2 - p1);
    const double eps = epsilon * len;
    QPointF h1, h2;
    // A negative or vanishing length would turn a handle backwards or flatten it, so both become a
    // third of the chord.
    if (alpha1 < eps || alpha2 < eps) {
        alpha1 = alpha2 = len / 3;
    } else {
        h1 = scale(tan1, alpha1);
        h2 = scale(tan2, alpha2);
        const QPointF line = p2 - p1;
        // Handles that together reach further than the chord would overlap along it. With a chord
        // of 30 and straight handles of 20 and 15, 600 + 450 exceeds 900, so both become 10.
        if (dot(h1, line) - dot(h2, line) > len * len) {
            alpha1 = alpha2 = len / 3;
            h1 = h2 = QPointF();
        }
    }
    if (h1.isNull())
        h1 = scale(tan1, alpha1);
    if (h2.isNull())
        h2 = scale(tan2, alpha2);
    return {p1, p1 + h1, p2 + h2, p2};
}

// The largest squared distance of an interior point from its place on the
// curve; split gets its index (the later one of equal distances).
double HxStrokeFitter::largestDeviation(int first, int last, const QVector<double> &u, const Curve &curve,
                                        int *split) const
{
    double err = 0;
    for (int i = first + 1; i < last; ++i) {
        const QPointF v = bezierPoint(3, curve.data(), u[i - first]) - m_points[i];
        const double d = dot(v, v);
        if (d >= err) {
            err = d;
            *split = i;
        }
    }
    return err;
}

QPointF HxStrokeFitter::bezierPoint(int degree, const QPointF *controls, double t)
{
    // Repeated interpolation between neighbouring controls; the buffer limits the degree to 3.
    QPointF q[4];
    std::copy(controls, controls + degree + 1, q);
    for (int level = degree; level >= 1; --level) {
        for (int j = 0; j < level; ++j)
            q[j] = q[j] * (1 - t) + q[j + 1] * t;
    }
    return q[0];
}

bool HxStrokeFitter::refineParameters(int first, int last, QVector<double> &u, const Curve &curve) const
{
    // d and e are the controls of the curve's first and second derivatives, used for one Newton
    // step per point towards its nearest place on the curve.
    const QPointF d[3] = {3 * (curve[1] - curve[0]), 3 * (curve[2] - curve[1]), 3 * (curve[3] - curve[2])};
    const QPointF e[2] = {2 * (d[1] - d[0]), 2 * (d[2] - d[1])};
    for (int i = first; i <= last; ++i) {
        const double s = u[i - first];
        const QPointF diff = bezierPoint(3, curve.data(), s) - m_points[i];
        const QPointF q1 = bezierPoint(2, d, s);
        const QPointF q2 = bezierPoint(1, e, s);
        const double den = dot(q1, q1) + dot(diff, q2);
        if (std::abs(den) > epsilon)
            u[i - first] = s - dot(diff, q1) / den;
    }
    // Parameters must keep rising strictly, or the curve would run back along the stroke; on false
    // the caller does not accept the next curve.
    for (int k = 1; k < u.size(); ++k) {
        if (!(u[k] > u[k - 1]))
            return false;
    }
    return true;
}

void HxStrokeFitter::appendCurve(const Curve &curve)
{
    // Handles are stored relative to their point. Neighbouring curves share a segment, so three
    // curves make four segments.
    m_segments.last().setHandleOut(curve[1] - curve[0]);
    m_segments.append(HxStrokeSegment(curve[2] - curve[3], curve[3], QPointF()));
}
