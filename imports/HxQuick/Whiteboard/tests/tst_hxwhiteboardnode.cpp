// Nodes render their outline into PNG files of the temporary folder: sizes,
// named pixels, the arrow's polygon, text layout, what writes no file, and
// input that must not break the geometry.
#include "hxwhiteboardtest.h"

#include "hxwhiteboardarrownode.h"
#include "hxwhiteboardellipsenode.h"
#include "hxwhiteboardhighlighternode.h"
#include "hxwhiteboardlinesegmentnode.h"
#include "hxwhiteboardpencilnode.h"
#include "hxwhiteboardrectanglenode.h"
#include "hxwhiteboardtextnode.h"

#include "hxwhiteboardnode_p.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QUuid>

#include <cmath>
#include <limits>
#include <memory>

using hxtest::pixelAt;

namespace {

// The points go first because they do not render by themselves; the colour and width setters after
// them do. The caller owns the node, and its file goes when the pointer does.
template<class Node>
std::unique_ptr<Node> twoPointNode(QPointF start, QPointF end, const QColor &color, double width)
{
    auto node = std::make_unique<Node>();
    node->setStartPoint(start);
    node->setEndPoint(end);
    node->setColor(color);
    node->setWidth(width);
    return node;
}

// Colour and width are in place before the points arrive. The base-class pointer lets pixels()
// hold this node in the same variable as the two-point ones.
std::unique_ptr<HxWhiteboardNode> pencil(const QVector<QPointF> &points, const QColor &color, double width)
{
    auto node = std::make_unique<HxWhiteboardPencilNode>();
    node->setColor(color);
    node->setWidth(width);
    node->setPoints(points);
    return node;
}

bool isFinite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height());
}

// A Qt message handler is a plain function and cannot capture, so the messages go into a global
// list. While it is installed, nothing is printed.
QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

} // namespace

class tst_HxWhiteboardNode : public QObject
{
    Q_OBJECT

private slots:
    // Slots run in the order of their declaration, so this one runs before any other test here has
    // made a node.
    void leftoversOfEarlierRunsGo();
    void pixels_data();
    void pixels();
    void highlighterDecimation();
    void highlighterAlpha_data();
    void highlighterAlpha();
    void arrowPolygon();
    void arrowWithoutLength();
    void textLayout();
    void textBelowSmallestSize();
    void unchangedSetterWritesNothing();
    void twoPointNodeAtInitialWidth();
    void replacedFilesGo();
    void bufferReusedAtTheSameSize();
    void badPoints();
    void longTextLogsLengthOnly();
    void unwritableFolderKeepsOldFile();

private:
    // One folder serves all tests of the class, which is why they compare file counts with a count
    // taken beforehand, not with fixed numbers.
    hxtest::WhiteboardTempFolder m_temp;
};

void tst_HxWhiteboardNode::leftoversOfEarlierRunsGo()
{
    const QString uuid = QUuid::createUuid().toString();
    // QUuid::toString() puts braces around the id. Files of both pixel ratios count as leftovers:
    // the plain name and the one ending in "@2x".
    const QStringList ours = {uuid + ".png", QUuid::createUuid().toString() + "@2x.png"};
    // Near misses that must survive: a PNG without an id, braces around something that is no id,
    // an id with another suffix, and a name that matches in no respect.
    const QStringList others = {"notes.png", "{not-a-uuid}.png", uuid + ".jpg", "1234.jpg"};
    for (const QString &name : ours + others) {
        QFile file(m_temp.path() + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Rendering a first node sets off the clean-up, and its own new file must not fall victim to
    // it.
    auto node = twoPointNode<HxWhiteboardLineSegmentNode>({0, 0}, {10, 0}, Qt::red, 2);
    QVERIFY(node->bufferUrl().isValid());
    for (const QString &name : ours)
        QVERIFY2(!QFile::exists(m_temp.path() + '/' + name), qPrintable(name));
    for (const QString &name : others)
        QVERIFY2(QFile::exists(m_temp.path() + '/' + name), qPrintable(name));
    // The survivors would otherwise stay in the folder that the later tests share.
    for (const QString &name : others)
        QFile::remove(m_temp.path() + '/' + name);
}

// Per node: the PNG is as large as the hit box (outline bounds + 8 all
// round), opaque node colour inside the stroke, nothing away from it.
void tst_HxWhiteboardNode::pixels_data()
{
    // The number is the node's type(), and pixels() uses it to choose which node to build.
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");
    // Line (20,20)-(120,20), width 10: stroke bounds (15,15)-(125,25).
    QTest::newRow("line: centre") << 7 << QSize(126, 26) << QPointF(70, 20) << QPointF(70, 12);
    // The round cap still covers (123,20); a square cap would also cover (124,24).
    QTest::newRow("line: round cap") << 7 << QSize(126, 26) << QPointF(123, 20) << QPointF(124, 24);
    // (16,20) lies 4 left of the start, inside the cap of radius 5; (8,8) is within the margin, as
    // the hit box starts at (7,7).
    QTest::newRow("line: margin") << 7 << QSize(126, 26) << QPointF(16, 20) << QPointF(8, 8);
    // Rectangle (20,20)-(100,60), width 4: an outline, empty inside.
    QTest::newRow("rectangle: edge") << 6 << QSize(100, 60) << QPointF(60, 20) << QPointF(60, 40);
    // The right edge at x = 100 covers 98 to 102. (103,40) is just beyond it but still inside the
    // image, which reaches to 110.
    QTest::newRow("rectangle: side") << 6 << QSize(100, 60) << QPointF(99, 40) << QPointF(103, 40);
    // Ellipse in (0,0)-(100,50), width 2: stroke bounds (-1,-1)-(101,51).
    QTest::newRow("ellipse: top") << 5 << QSize(118, 68) << QPointF(50, 0) << QPointF(50, 25);
    // The bottom of the stroke covers y = 49 to 51 at x = 50. (2,2) is in the corner of the bounds
    // that the curve cuts off.
    QTest::newRow("ellipse: corner") << 5 << QSize(118, 68) << QPointF(50, 49) << QPointF(2, 2);
    // Arrow (20,100)-(220,100), width 2: the head narrows to its tip at (220,100).
    QTest::newRow("arrow: head") << 4 << QSize(216, 22) << QPointF(215, 100) << QPointF(215, 104);
    // Pencil through (20,50) ... (120,50), width 10: stroke bounds (15,45)-(125,55).
    QTest::newRow("pencil: centre") << 1 << QSize(126, 26) << QPointF(70, 50) << QPointF(70, 56);
    QTest::newRow("pencil: round cap") << 1 << QSize(126, 26) << QPointF(123, 50) << QPointF(124, 54);
    // The shaft starts as a point at (20,100) and widens towards the head. At x = 200 it reaches
    // about 1.4 to each side, enough to fill a pixel; near the tail it would be too thin for full
    // alpha.
    QTest::newRow("arrow: shaft") << 4 << QSize(216, 22) << QPointF(200, 100) << QPointF(100, 104);
}

void tst_HxWhiteboardNode::pixels()
{
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);
    const QColor color(0x21, 0x96, 0xf3);
    std::unique_ptr<HxWhiteboardNode> node;
    if (type == 7)
        node = twoPointNode<HxWhiteboardLineSegmentNode>({20, 20}, {120, 20}, color, 10);
    else if (type == 6)
        node = twoPointNode<HxWhiteboardRectangleNode>({20, 20}, {100, 60}, color, 4);
    else if (type == 5)
        node = twoPointNode<HxWhiteboardEllipseNode>({0, 0}, {100, 50}, color, 2);
    else if (type == 4)
        node = twoPointNode<HxWhiteboardArrowNode>({20, 100}, {220, 100}, color, 2);
    else
        node = pencil({{20, 50}, {45, 50}, {70, 50}, {95, 50}, {120, 50}}, color, 10);
    QCOMPARE(node->type(), type);
    QCOMPARE(hxtest::bufferImage(*node).size(), size);
    // The box need not be whole: the arrow's is about 21.7 high and rounds to the 22 rows of its
    // image.
    QCOMPARE(node->outlineHitBox().size().toSize(), size);
    const QColor in = pixelAt(*node, inside);
    // Slightly less than full alpha is accepted, as probes near an edge may meet antialiasing.
    // rgb() leaves the alpha out, so the next check compares the colour alone.
    QVERIFY2(in.alpha() >= 250, qPrintable(QString::number(in.alpha())));
    QCOMPARE(in.rgb(), color.rgb());
    QCOMPARE(pixelAt(*node, outside).alpha(), 0);
}

void tst_HxWhiteboardNode::highlighterDecimation()
{
    HxWhiteboardHighlighterNode node;
    node.setColor(Qt::red);
    node.setWidth(2);
    // (4,4) lies within 10 (Manhattan) of (0,0) and is skipped; (20,0) is
    // kept; (25,0) is skipped in the walk but ends the line as the last point.
    node.setPoints({{0, 0}, {4, 4}, {20, 0}, {25, 0}});
    // The line runs along y = 0 and is 1 wide to each side, so (4,4) could be inside only if that
    // point had been kept.
    QVERIFY(!node.contains({4, 4}));
    QVERIFY(node.contains({2, 0.5}));
    // With (20,0) as its end the line would stop near x = 21; this probe needs the last point to
    // be drawn.
    QVERIFY(node.contains({24.5, 0}));

    node.setPoints({{30, 30}});
    QVERIFY(node.contains({30.5, 30.5})); // a dot of the pen width
    node.setPoints({});
    QVERIFY(node.outline().isEmpty());
}

void tst_HxWhiteboardNode::highlighterAlpha_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("painted");
    // Only the opaque colour changes, from 255 to 128; an alpha of 200 is painted as given.
    QTest::newRow("opaque colours are halved") << 255 << 128;
    QTest::newRow("translucent colours stay") << 200 << 200;
}

// Points are set before colour and width here, the reverse of pencil(), and the stroke must still
// pick up both.
void tst_HxWhiteboardNode::highlighterAlpha()
{
    QFETCH(int, alpha);
    QFETCH(int, painted);
    HxWhiteboardHighlighterNode node;
    node.setPoints({{0, 0}, {50, 0}, {100, 0}});
    node.setColor(QColor(255, 0, 0, alpha));
    node.setWidth(12);
    const QColor centre = pixelAt(node, {50, 0});
    // One step of tolerance covers the rounding of 255 / 2. Red gets some room as well, because
    // reading a colour back from premultiplied pixels loses precision at low alpha.
    QVERIFY2(qAbs(centre.alpha() - painted) <= 1, qPrintable(QString::number(centre.alpha())));
    QVERIFY(centre.red() >= 250);
    // Half the width is 6, so the probe is 4 outside the stroke yet inside the 8-unit margin of
    // the image.
    QCOMPARE(pixelAt(node, {50, 10}).alpha(), 0);
}

// The polygon from the constants the drawing has always used: 6.28 for the
// full turn, 3.14 / 2.6 and 3.14 / 2.3 for the head, lengths w * 20 * 0.2 and
// w * 18 * 0.2, sine on x and cosine on y.
void tst_HxWhiteboardNode::arrowPolygon()
{
    const QPointF s(10, 20), e(110, 80);
    const double w = 3;
    auto node = twoPointNode<HxWhiteboardArrowNode>(s, e, Qt::black, w);
    // The cosine alone cannot tell up from down. Here it gives about 0.540, and the subtraction
    // below turns that into 5.740 because y grows downwards.
    double a = std::acos((e.x() - s.x()) / std::hypot(e.x() - s.x(), e.y() - s.y()));
    a = 6.28 - a; // the end lies below the start
    const auto at
        = [&](double t, double l) { return QPointF(e.x() + std::sin(t) * l, e.y() + std::cos(t) * l); };
    // The order is tail, inner and outer head corner, tip, then outer and inner corner of the
    // other side. With w = 3 the outer corners are 12 from the tip and the inner ones 10.8; the
    // first outer corner lands near (98.2, 77.9).
    const QVector<QPointF> expected = {s,
                                       at(a - 1.365217391304348, w * 18 * 0.2),
                                       at(a - 1.2076923076923076, w * 20 * 0.2),
                                       e,
                                       at((a - 3.14) + 1.2076923076923076, w * 20 * 0.2),
                                       at((a - 3.14) + 1.365217391304348, w * 18 * 0.2)};
    const QPainterPath shape = node->shape();
    // Six elements: the path holds no extra one that returns to the tail.
    QCOMPARE(shape.elementCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QPointF p = shape.elementAt(i);
        QVERIFY2(QLineF(p, expected[i]).length() < 1e-9, qPrintable(QString::number(i)));
    }
    // The arrow is a filled polygon, so its outline is the shape itself with no stroke added
    // around it.
    QCOMPARE(node->outline(), shape);

    // A colour change repaints without recomputing the outline.
    QSignalSpy box(node.get(), &HxWhiteboardNode::outlineHitBoxChanged);
    QSignalSpy url(node.get(), &HxWhiteboardNode::bufferUrlChanged);
    node->setColor(Qt::green);
    QCOMPARE(box.count(), 0);
    QCOMPARE(url.count(), 1);
}

// With equal points the angle would come from 0 / 0. The outline is empty instead, and the box is
// the 8-unit margin around the origin, not around (40,40). A transparent 16 x 16 image is still
// written.
void tst_HxWhiteboardNode::arrowWithoutLength()
{
    auto node = twoPointNode<HxWhiteboardArrowNode>({40, 40}, {40, 40}, Qt::red, 5);
    QVERIFY(node->outline().isEmpty());
    QCOMPARE(node->outlineHitBox(), QRectF(-8, -8, 16, 16));
    QCOMPARE(hxtest::bufferImage(*node).size(), QSize(16, 16));
    QCOMPARE(pixelAt(*node, {0, 0}).alpha(), 0);
}

void tst_HxWhiteboardNode::textLayout()
{
    const QString text = QStringLiteral("Whiteboard text, 板书");
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(20);
    // The text is laid out in a 10000-unit square from the node's corner, so it stays on one line
    // here. If the font is missing, the test and the node get the same substitute, and the sizes
    // still agree.
    const QRectF br = QFontMetricsF(font).boundingRect(QRectF(30, 40, 10000, 10000), Qt::TextWordWrap, text);
    const QRectF expected(30 - 8, 40 - 8, br.width() + 5 + 16, br.height() + 16);

    // A tiny and a large rectangle must give the same box: only the top left corner counts, not
    // the size.
    for (const QRect &rect : {QRect(30, 40, 1, 1), QRect(30, 40, 600, 300)}) {
        HxWhiteboardTextNode node;
        node.setRect(rect);
        node.setColor(Qt::darkBlue);
        node.setFontSize(20.7); // whole pixels only
        node.setText(text);
        QCOMPARE(node.type(), 8);
        QCOMPARE(node.outlineHitBox(), expected);
        const QImage image = hxtest::bufferImage(node);
        QCOMPARE(image.size(), expected.size().toSize());
        // Glyph shapes differ between systems, so the test counts pixels of the full colour and
        // does not compare a picture. (2,2) lies in the margin and must stay empty.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 255 && c.rgb() == QColor(Qt::darkBlue).rgb())
                    ++opaque;
            }
        }
        QVERIFY(opaque > 20);
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
    }
}

// 4.9 comes down to 4 whole pixels, too small to draw. As with the arrow without length, the box
// falls back to the margin around the origin and ignores the rectangle at (100,100).
void tst_HxWhiteboardNode::textBelowSmallestSize()
{
    HxWhiteboardTextNode node;
    node.setRect(QRect(100, 100, 10, 10));
    node.setText(QStringLiteral("tiny"));
    node.setFontSize(4.9);
    QVERIFY(node.outline().isEmpty());
    QCOMPARE(node.outlineHitBox(), QRectF(-8, -8, 16, 16));
    const QImage image = hxtest::bufferImage(node);
    QCOMPARE(image.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);
}

void tst_HxWhiteboardNode::unchangedSetterWritesNothing()
{
    auto node = twoPointNode<HxWhiteboardRectangleNode>({0, 0}, {30, 30}, Qt::red, 3);
    HxWhiteboardTextNode text;
    text.setRect(QRect(0, 0, 5, 5));
    text.setFontSize(14);
    text.setText(QStringLiteral("same"));
    // Names are compared, not just their number: a repaint replaces the file with one of a new
    // name, which a count would miss.
    const QStringList before = m_temp.pngFiles();
    QSignalSpy url(node.get(), &HxWhiteboardNode::bufferUrlChanged);
    QSignalSpy width(node.get(), &HxWhiteboardRectangleNode::widthChanged);
    QSignalSpy textUrl(&text, &HxWhiteboardNode::bufferUrlChanged);
    // Not the same double as 3, but within the relative error that a fuzzy comparison ignores.
    node->setWidth(3 + 1e-14);
    node->setColor(QColor(Qt::red));
    text.setFontSize(14);
    text.setText(QStringLiteral("same"));
    text.setRect(QRect(0, 0, 5, 5));
    // Black has not been set before; it is the initial colour, so this changes nothing either.
    text.setColor(Qt::black);
    QCOMPARE(url.count(), 0);
    QCOMPARE(width.count(), 0);
    QCOMPARE(textUrl.count(), 0);
    QCOMPARE(m_temp.pngFiles(), before);
}

// Width 100 is the initial width, so setting it changes nothing; the points
// set before it still give the node its outline once the colour renders it.
void tst_HxWhiteboardNode::twoPointNodeAtInitialWidth()
{
    HxWhiteboardEllipseNode node;
    node.setStartPoint({0, 0});
    node.setEndPoint({300, 200});
    QVERIFY(node.outlineHitBox().isNull()); // the points alone do not render
    node.setColor(Qt::red);
    node.setWidth(100.0);
    // Half the width, 50, and the margin of 8 put the corner at -58; the size is 300 + 100 + 16 by
    // 200 + 100 + 16.
    QCOMPARE(node.outlineHitBox(), QRectF(-58, -58, 416, 316));
    QVERIFY(node.bufferUrl().isValid());
    QCOMPARE(pixelAt(node, {150, 0}).alpha(), 255);
}

void tst_HxWhiteboardNode::replacedFilesGo()
{
    const int before = m_temp.pngFiles().size();
    {
        auto node = twoPointNode<HxWhiteboardLineSegmentNode>({0, 0}, {50, 50}, Qt::red, 2);
        // Repaints write new files, and each must take its predecessor away, so twenty colours
        // still leave one file.
        for (int i = 0; i < 20; ++i)
            node->setColor(QColor::fromHsv(i * 15, 255, 255));
        QCOMPARE(m_temp.pngFiles().size(), before + 1);
        QVERIFY(QFile::exists(node->bufferUrl().toLocalFile()));
        const QString path = node->bufferUrl().toLocalFile();
        // Releasing deletes the file and clears the URL but keeps the node usable:
        // invalidateBuffer() writes a file again.
        node->releaseBuffer();
        QVERIFY(node->bufferUrl().isEmpty());
        QVERIFY(!QFile::exists(path));
        node->invalidateBuffer();
        QCOMPARE(m_temp.pngFiles().size(), before + 1);
    }
    QCOMPARE(m_temp.pngFiles().size(), before); // the node took its file along
}

// The ellipse's box is (-9.5,-9.5) 121 x 71.5: not whole, and still
// the same pixmap serves every repaint at that size.
void tst_HxWhiteboardNode::bufferReusedAtTheSameSize()
{
    auto node = twoPointNode<HxWhiteboardEllipseNode>({0, 0}, {102, 52.5}, Qt::red, 3);
    QCOMPARE(node->outlineHitBox(), QRectF(-9.5, -9.5, 121, 71.5));
    // The upper half of a QPixmap's cache key identifies its data, while the lower half changes
    // when it is painted on. The shift leaves a number that changes only with a new pixmap.
    const auto serial = [&] { return HxWhiteboardNodePrivate::get(node.get())->buffer.cacheKey() >> 32; };
    const qint64 first = serial();
    node->setColor(Qt::blue);
    QCOMPARE(serial(), first);
    QCOMPARE(hxtest::bufferImage(*node).size(), QSize(121, 72)); // rounded
    // The wider stroke makes the box 127 x 77.5, so the old pixmap no longer fits.
    node->setWidth(9);
    QVERIFY(serial() != first);
}

void tst_HxWhiteboardNode::badPoints()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    HxWhiteboardPencilNode pencil;
    pencil.setColor(Qt::red);
    pencil.setWidth(4);
    // One bad coordinate drops the whole point, so (0,0), (10,10) and (20,0) remain. A stroke of
    // only bad points then behaves like an empty one.
    pencil.setPoints({{0, 0}, {nan, 5}, {10, 10}, {inf, 0}, {20, 0}, {5, -inf}});
    QCOMPARE(pencil.points().size(), 3);
    QVERIFY(isFinite(pencil.outlineHitBox()));
    QVERIFY(pencil.bufferUrl().isValid());
    pencil.setPoints({{nan, nan}});
    QVERIFY(pencil.outline().isEmpty());
    QVERIFY(pencil.segments().isEmpty());
    QVERIFY(isFinite(pencil.outlineHitBox()));

    HxWhiteboardHighlighterNode highlighter;
    highlighter.setColor(Qt::red);
    highlighter.setPoints({{inf, inf}, {3, 3}});
    QVERIFY(isFinite(highlighter.outlineHitBox()));
    highlighter.setPoints({});
    QVERIFY(highlighter.outline().isEmpty());

    auto line = twoPointNode<HxWhiteboardLineSegmentNode>({0, 0}, {10, 0}, Qt::red, 2);
    // The setters refuse these values and keep the old ones. invalidateGeometry() then forces a
    // new outline, which would show any bad value that had slipped in.
    line->setStartPoint({nan, 0});
    line->setEndPoint({0, inf});
    line->setWidth(nan);
    line->setWidth(inf);
    line->invalidateGeometry();
    QCOMPARE(line->startPoint(), QPointF(0, 0));
    QCOMPARE(line->endPoint(), QPointF(10, 0));
    QCOMPARE(line->width(), 2.0);
    QVERIFY(isFinite(line->outlineHitBox()));

    HxWhiteboardTextNode text;
    text.setFontSize(14);
    text.setFontSize(nan);
    text.setFontSize(inf);
    QCOMPARE(text.fontSize(), 14.0);
}

void tst_HxWhiteboardNode::longTextLogsLengthOnly()
{
    QString text;
    while (text.size() < 100000)
        text += QStringLiteral("secret lesson words ");
    // The exact length matters, as the test searches the log for "100000".
    text.truncate(100000);
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    HxWhiteboardTextNode node;
    node.setRect(QRect(0, 0, 1, 1));
    node.setColor(Qt::black);
    node.setFontSize(14);
    node.setText(text);
    // Restored before the first check: a failing QVERIFY returns at once and would leave the
    // handler in place for the later tests.
    qInstallMessageHandler(previous);
    QVERIFY(isFinite(node.outlineHitBox()));
    // The text wraps at 10000 units; the 5 extra units and two margins of 8 come on top.
    QVERIFY(node.outlineHitBox().width() <= 10000 + 5 + 16);
    QVERIFY(node.bufferUrl().isValid());
    bool lengthLogged = false;
    for (const QString &message : qAsConst(g_messages)) {
        QVERIFY2(!message.contains(QLatin1String("secret")), qPrintable(message.left(80)));
        lengthLogged = lengthLogged || message.contains(QLatin1String("100000"));
    }
    // Shows that the node did log something, without which the search for the text itself would
    // prove nothing.
    QVERIFY(lengthLogged);
}

void tst_HxWhiteboardNode::unwritableFolderKeepsOldFile()
{
    auto node = twoPointNode<HxWhiteboardRectangleNode>({0, 0}, {40, 40}, Qt::red, 2);
    const QUrl url = node->bufferUrl();
    QVERIFY(QFile::exists(url.toLocalFile()));
    // A folder below a plain file can be neither made nor written, not even by root.
    const QString blocker = m_temp.path() + QStringLiteral("/blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // This works because the folder is looked up for each write, so the change reaches a node that
    // already has a file.
    qputenv("HX_TEMP_PATH", (blocker + "/temp").toUtf8());
    QSignalSpy changed(node.get(), &HxWhiteboardNode::bufferUrlChanged);
    node->setColor(Qt::blue);
    node->setWidth(6);
    // Set back before the checks, since a failure returns early and the later tests need the
    // folder.
    qputenv("HX_TEMP_PATH", m_temp.path().toUtf8());
    // Two failed writes announce nothing, and the old URL still names an existing file.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(node->bufferUrl(), url);
    QVERIFY(QFile::exists(url.toLocalFile()));
    // The next change writes again.
    node->setColor(Qt::green);
    QCOMPARE(changed.count(), 1);
    // Only after a successful write is the old file given up.
    QVERIFY(!QFile::exists(url.toLocalFile()));
    QCOMPARE(pixelAt(*node, {20, 0}).rgb(), QColor(Qt::green).rgb());
}

HXTEST_GUI_MAIN(tst_HxWhiteboardNode)
#include "tst_hxwhiteboardnode.moc"
