// Pencil strokes become chains of cubic curves: the degenerate cases, and
// hand-drawn strokes of 10 to 10,000 points that the chain must follow to
// within 1.23 units (the squared tolerance of 1.5 allows up to 1.2247).
#include "hxteststrokes.h"
#include "hxwhiteboardtest.h"

#include "hxwhiteboardpencilnode.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>

using Points = QVector<QPointF>;
Q_DECLARE_METATYPE(Points)

namespace {

// Bernstein form of the cubic: at t = 0 the weights leave only p0, at t = 1 only p3, and at t =
// 0.5 they are 1/8, 3/8, 3/8 and 1/8.
QPointF cubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double t)
{
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

// One cubic with absolute control points, whereas a segment stores its handles as offsets from its
// anchor. The box gives distanceToChain a cheap way to rule a curve out before the costly search.
struct Curve
{
    QPointF p[4];
    QRectF bounds; // of the control points, which hold the curve
};

// Each pair of neighbouring segments gives one curve, so n segments yield n - 1 curves; an empty
// list or a lone dot yields none.
QVector<Curve> curvesOf(const HxStrokeSegmentList &segments)
{
    QVector<Curve> curves;
    for (int i = 1; i < segments.size(); ++i) {
        const HxStrokeSegment &s = segments[i - 1];
        const HxStrokeSegment &t = segments[i];
        // The curve leaves s by its outgoing handle and reaches t by its incoming one. The
        // two-point fit of (0,0) and (30,40) becomes (0,0), (10,13.3), (20,26.7), (30,40).
        Curve c {{s.point(), s.point() + s.handleOut(), t.point() + t.handleIn(), t.point()}, {}};
        QPolygonF hull;
        for (const QPointF &p : c.p)
            hull << p;
        c.bounds = hull.boundingRect();
        curves << c;
    }
    return curves;
}

// Distance from a point to one curve: a fine sampling, then a golden-section
// search around the nearest sample.
double distanceTo(const Curve &c, const QPointF &point)
{
    // The control polygon is at least as long as the curve, so its length is a cheap upper bound
    // for choosing the sample count: 100 units give 200 samples, while short curves get the
    // minimum of 64.
    const double polygon
        = QLineF(c.p[0], c.p[1]).length() + QLineF(c.p[1], c.p[2]).length() + QLineF(c.p[2], c.p[3]).length();
    const int samples = std::max(64, int(polygon * 2));
    const auto dist
        = [&](double t) { return QLineF(cubic(c.p[0], c.p[1], c.p[2], c.p[3], t), point).length(); };
    int best = 0;
    double bestDistance = dist(0);
    for (int i = 1; i <= samples; ++i) {
        const double d = dist(double(i) / samples);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // The minimum is sought between the two neighbours of the best sample. The clamping keeps t
    // within 0 and 1 when the best sample is an end of the curve.
    double a = std::max(0.0, double(best - 1) / samples), b = std::min(1.0, double(best + 1) / samples);
    const double g = (std::sqrt(5.0) - 1) / 2;
    // Each round keeps about 0.618 of the bracket, so 60 rounds shrink it to roughly 3e-13 of its
    // width, near the precision of a double.
    for (int k = 0; k < 60; ++k) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (dist(x1) < dist(x2))
            b = x2;
        else
            a = x1;
    }
    // The search assumes a single minimum in the bracket; taking the smaller value means the
    // result is at least as good as the plain sampling.
    return std::min(bestDistance, dist((a + b) / 2));
}

// A result up to `within` is the distance to the nearest curve, because the skipped curves are all
// farther away than that. A larger result only says "too far", and infinity means that no box came
// near the point.
double distanceToChain(const QVector<Curve> &curves, const QPointF &point, double within)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Curve &c : curves) {
        // The margin also gives a flat curve a box with an area; QRectF::contains() is false for a
        // box without width or height.
        if (!c.bounds.adjusted(-within, -within, within, within).contains(point))
            continue;
        best = std::min(best, distanceTo(c, point));
    }
    return best;
}

// Handles are checked along with the anchors, since a division by a zero length would show up
// there first. An empty list passes.
bool allFinite(const HxStrokeSegmentList &segments)
{
    for (const HxStrokeSegment &s : segments) {
        for (const QPointF &p : {s.handleIn(), s.point(), s.handleOut()}) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
        }
    }
    return true;
}

} // namespace

class tst_HxStrokeFitting : public QObject
{
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
    void twoPointHandles();
    void cornerSplit();
    void lowToleranceActsAsOne();
    void handDrawn_data();
    void handDrawn();
    void pencilNodeUsesTheFit();
};

// Anchors of the chain for each case; handles are checked for being finite.
void tst_HxStrokeFitting::cases_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Points>("anchors");
    QTest::newRow("no points") << Points() << Points();
    QTest::newRow("one point: a dot") << Points {{7, 9}} << Points {{7, 9}};
    QTest::newRow("two points") << Points {{0, 0}, {30, 40}} << Points {{0, 0}, {30, 40}};
    QTest::newRow("three collinear: one cubic")
        << Points {{0, 0}, {10, 0}, {20, 0}} << Points {{0, 0}, {20, 0}};
    QTest::newRow("gentle arc: one cubic")
        << Points {{0, 0}, {10, 1}, {20, 2}, {30, 2}, {40, 1}, {50, 0}} << Points {{0, 0}, {50, 0}};
    QTest::newRow("coincident points: one cubic on the point")
        << Points {{5, 5}, {5, 5}, {5, 5}, {5, 5}} << Points {{5, 5}, {5, 5}};
    // The neighbour of each end coincides with it, so the direction there is a null vector that
    // cannot be normalised.
    QTest::newRow("zero tangents at both ends")
        << Points {{0, 0}, {0, 0}, {10, 0}, {20, 0}, {20, 0}} << Points {{0, 0}, {20, 0}};
}

// Besides the anchors, the checks at the end pick their row by its number of points: 4 is the
// coincident run, 5 the row with zero tangents. A new row of either size would run into them too.
void tst_HxStrokeFitting::cases()
{
    QFETCH(Points, points);
    QFETCH(Points, anchors);
    const HxStrokeSegmentList segments = HxWhiteboardPencilNode::fitStroke(points, 1.5);
    QVERIFY(allFinite(segments));
    Points got;
    for (const HxStrokeSegment &s : segments)
        got << s.point();
    QCOMPARE(got, anchors);
    // The outer handles belong to no curve and stay zero. The guard is for the row without points,
    // where first() and last() must not be called.
    if (!segments.isEmpty()) {
        QCOMPARE(segments.first().handleIn(), QPointF());
        QCOMPARE(segments.last().handleOut(), QPointF());
    }
    if (points.size() == 4) { // the coincident run: all four control points are the point
        QCOMPARE(segments[0].handleOut(), QPointF());
        QCOMPARE(segments[1].handleIn(), QPointF());
    }
    if (points.size() == 5) { // zero tangents give zero handles
        QCOMPARE(segments[0].handleOut(), QPointF());
        QCOMPARE(segments[1].handleIn(), QPointF());
    }
}

// Handles on the end tangents, a third of the distance long.
void tst_HxStrokeFitting::twoPointHandles()
{
    const HxStrokeSegmentList segments = HxWhiteboardPencilNode::fitStroke({{0, 0}, {30, 40}}, 1.5);
    QCOMPARE(segments.size(), 2);
    // The distance is 50 and the direction (0.6, 0.8), so a third of it is (10, 13.33). The
    // incoming handle at the far end points back and has the opposite signs.
    QVERIFY(QLineF(segments[0].handleOut(), QPointF(10, 40.0 / 3)).length() < 1e-9);
    QVERIFY(QLineF(segments[1].handleIn(), QPointF(-10, -40.0 / 3)).length() < 1e-9);
}

// No single cubic turns the corner: the chain is split there, and the halves
// meet at the corner with opposite tangents from its neighbours (40,0) and
// (50,10). (Each half may be split again near the corner, where it must
// leave along that diagonal.)
void tst_HxStrokeFitting::cornerSplit()
{
    const Points points = {{0, 0},   {10, 0},  {20, 0},  {30, 0},  {40, 0}, {50, 0},
                           {50, 10}, {50, 20}, {50, 30}, {50, 40}, {50, 50}};
    const HxStrokeSegmentList segments = HxWhiteboardPencilNode::fitStroke(points, 1.5);
    QCOMPARE(segments.first().point(), QPointF(0, 0));
    QCOMPARE(segments.last().point(), QPointF(50, 50));
    // -1 stays if no anchor sits on the corner. Index 0 would be the start of the stroke, hence
    // the check for more than 0.
    int corner = -1;
    for (int i = 0; i < segments.size(); ++i) {
        if (segments[i].point() == QPointF(50, 0))
            corner = i;
    }
    QVERIFY(corner > 0);
    const QPointF in = segments[corner].handleIn();
    const QPointF out = segments[corner].handleOut();
    // (-10,-10), the direction from the neighbour after the corner to the one before it. A zero
    // cross product means parallel, and the sign of the dot product tells the way: an incoming
    // handle (-3,-3) gives 0 and 60. The strict signs also reject handles of zero length.
    const QPointF c(40 - 50, 0 - 10);
    QVERIFY(std::abs(in.x() * c.y() - in.y() * c.x()) < 1e-9 && in.x() * c.x() + in.y() * c.y() > 0);
    QVERIFY(std::abs(out.x() * c.y() - out.y() * c.x()) < 1e-9 && out.x() * c.x() + out.y() * c.y() < 0);
}

// Squared tolerances below 1 must give the very chain that 1 gives, so asking for more precision
// adds no segments.
void tst_HxStrokeFitting::lowToleranceActsAsOne()
{
    const Points points = hxtest::handDrawnStroke(400, 7);
    // Handles are collected next to the anchors, so two chains that share anchors but bend
    // differently do not compare equal.
    const auto anchorsAt = [&](double tolerance) {
        Points anchors;
        for (const HxStrokeSegment &s : HxWhiteboardPencilNode::fitStroke(points, tolerance))
            anchors << s.point() << s.handleIn() << s.handleOut();
        return anchors;
    };
    QCOMPARE(anchorsAt(0.5), anchorsAt(1.0));
    QCOMPARE(anchorsAt(0.01), anchorsAt(1.0));
    QVERIFY(anchorsAt(1.0).size() > anchorsAt(4.0).size()); // the stroke does feel the tolerance
}

// Each length is tried with three seeds, which makes 18 rows; the seed in the row's name is enough
// to repeat a failing stroke.
void tst_HxStrokeFitting::handDrawn_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("seed");
    for (int count : {10, 37, 100, 1000, 3000, 10000}) {
        for (quint32 seed : {1u, 2u, 3u})
            QTest::addRow("%d points, stroke %u", count, seed) << count << seed;
    }
}

// Measures from each input point to the chain and keeps the worst distance. A point that no curve
// comes near counts as infinity and fails the limit.
void tst_HxStrokeFitting::handDrawn()
{
    QFETCH(int, count);
    QFETCH(quint32, seed);
    const Points points = hxtest::handDrawnStroke(count, seed);
    const HxStrokeSegmentList segments = HxWhiteboardPencilNode::fitStroke(points, 1.5);
    QVERIFY(allFinite(segments));
    QCOMPARE(segments.first().point(), points.first());
    QCOMPARE(segments.last().point(), points.last());
    const QVector<Curve> curves = curvesOf(segments);
    double worst = 0;
    for (const QPointF &p : points)
        worst = std::max(worst, distanceToChain(curves, p, 1.23));
    QVERIFY2(worst <= 1.23, qPrintable(QString::number(worst)));
    // Even the 10-point strokes must come out with fewer anchors than they had points.
    QVERIFY(segments.size() < points.size());
}

void tst_HxStrokeFitting::pencilNodeUsesTheFit()
{
    HxWhiteboardPencilNode node;
    node.setColor(Qt::red);
    node.setWidth(6);
    node.setPoints({{3, 4}});
    QCOMPARE(node.segments().size(), 1);
    // A single point is a dot of radius 3 around (3,4): the first two probes are 0.7 and 2.5 away,
    // the last one 6.4.
    QVERIFY(node.contains({3.5, 4.5}) && node.contains({5.5, 4}) && !node.contains({8, 8}));
    const Points stroke = hxtest::handDrawnStroke(500, 11);
    node.setPoints(stroke);
    QCOMPARE(node.points(), stroke);
    // Ties the node to the squared tolerance of 1.5 that the other tests use.
    QCOMPARE(node.segments().size(), HxWhiteboardPencilNode::fitStroke(stroke, 1.5).size());
    // The fit may stray 1.23 from a point, but half the width is 3, so the sampled points still
    // lie inside the outline.
    for (int i = 0; i < stroke.size(); i += 25)
        QVERIFY(node.contains(stroke[i]));
    // Colour and width keep the fit.
    const int segments = node.segments().size();
    node.setColor(Qt::blue);
    node.setWidth(2);
    QCOMPARE(node.segments().size(), segments);
}

HXTEST_GUI_MAIN(tst_HxStrokeFitting)
#include "tst_hxstrokefitting.moc"
