/*
 * Lays out and draws one block of word-wrapped text. textRect() is the one place that measures the
 * text, and both paint() and shape() use it, so the area that reacts to hits is the area drawn in.
 * Each setter stores its value, emits its signal and then asks for new geometry, or for a new
 * buffer alone when just the colour changed.
 */
#include "hxwhiteboardtextnode.h"

#include "hxwhiteboardnode_p.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcTextNode, "Hx.WhiteboardTextNode")

class HxWhiteboardTextNodePrivate : public HxWhiteboardNodePrivate
{
public:
    using HxWhiteboardNodePrivate::HxWhiteboardNodePrivate;

    // The rectangle the text takes, null below the smallest font size.
    QRectF textRect() const;

    QRect rect;
    // Starts below the smallest size, so a new node has no area until setFontSize is called.
    double fontSize = 0.0;
    QColor color = QColor(Qt::black);
    QString text;
};

QRectF HxWhiteboardTextNodePrivate::textRect() const
{
    // A size of 4.9 gives a null rectangle, 5.0 is laid out. Callers test for null and then draw
    // or add nothing.
    if (fontSize < 5.0)
        return QRectF();
    const QFontMetricsF metrics(HxWhiteboardTextNode::font(fontSize));
    const QRectF br = metrics.boundingRect(QRectF(rect.x(), rect.y(), 10000, 10000), Qt::TextWordWrap, text);
    // paint() wraps at this narrower width, not at 10000, so the 5 extra units are slack between
    // the measured and the drawn line. Text measured as 120 by 18 at (10,20) takes the rectangle
    // (10,20) with size 125 by 18.
    return QRectF(rect.x(), rect.y(), br.width() + 5, br.height());
}

HxWhiteboardTextNode::HxWhiteboardTextNode(QObject *parent)
    : HxWhiteboardNode(*new HxWhiteboardTextNodePrivate(this), parent)
{
}

HxWhiteboardTextNode::~HxWhiteboardTextNode() = default;

int HxWhiteboardTextNode::type() const
{
    return 8;
}

QFont HxWhiteboardTextNode::font(double fontSize)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Truncated to whole pixels; kept inside int so that a huge size cannot overflow.
    const double pixels = std::min(fontSize, double(std::numeric_limits<int>::max()));
    // QFont accepts only pixel sizes above 0, hence the lower bound: 12.9 becomes 12 and 0.4
    // becomes 1.
    font.setPixelSize(std::max(1, int(pixels)));
    return font;
}

void HxWhiteboardTextNode::paint(QPainter *painter)
{
    Q_D(HxWhiteboardTextNode);
    const QRectF area = d->textRect();
    if (area.isNull())
        return;
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter->setFont(font(d->fontSize));
    painter->setPen(d->color);
    painter->drawText(area, Qt::TextWordWrap, d->text);
}

QPainterPath HxWhiteboardTextNode::shape() const
{
    Q_D(const HxWhiteboardTextNode);
    QPainterPath path;
    const QRectF area = d->textRect();
    if (!area.isNull())
        path.addRect(area);
    return path;
}

QRect HxWhiteboardTextNode::rect() const
{
    Q_D(const HxWhiteboardTextNode);
    return d->rect;
}

void HxWhiteboardTextNode::setRect(const QRect &rect)
{
    Q_D(HxWhiteboardTextNode);
    // The whole rectangle is compared, so a change of its size alone is announced too, although
    // only the corner enters the layout.
    if (d->rect == rect)
        return;
    d->rect = rect;
    emit rectChanged();
    invalidateGeometry();
}

double HxWhiteboardTextNode::fontSize() const
{
    Q_D(const HxWhiteboardTextNode);
    return d->fontSize;
}

void HxWhiteboardTextNode::setFontSize(double size)
{
    Q_D(HxWhiteboardTextNode);
    // NaN has to be stopped here: it is not below 5.0, so textRect() would go on to measure with
    // it.
    if (!std::isfinite(size)) {
        qCWarning(lcTextNode) << "refused a font size that is not finite";
        return;
    }
    if (qFuzzyCompare(d->fontSize, size))
        return;
    d->fontSize = size;
    emit fontSizeChanged();
    invalidateGeometry();
}

QColor HxWhiteboardTextNode::color() const
{
    Q_D(const HxWhiteboardTextNode);
    return d->color;
}

void HxWhiteboardTextNode::setColor(const QColor &color)
{
    Q_D(HxWhiteboardTextNode);
    if (d->color == color)
        return;
    d->color = color;
    emit colorChanged();
    // The colour does not move or resize the text, so its geometry stays valid.
    invalidateBuffer();
}

QString HxWhiteboardTextNode::text() const
{
    Q_D(const HxWhiteboardTextNode);
    return d->text;
}

void HxWhiteboardTextNode::setText(const QString &text)
{
    Q_D(HxWhiteboardTextNode);
    if (d->text == text)
        return;
    d->text = text;
    emit textChanged();
    // The log is uploaded: what the teacher wrote stays out of it.
    qCInfo(lcTextNode) << "text set," << text.size() << "characters";
    invalidateGeometry();
}
