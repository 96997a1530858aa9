/*
 * Lets the user draw shapes and text over a cut of the captured picture, with undo and saving.
 * Setting the size cuts the picture and pushes it on the stack as the base. Each drag is then
 * redrawn over the stack's top until the release pushes the result, and undo goes back to the
 * picture below. The cut reads the grab and the item's position at that moment, so both must be
 * set before the size; setting them later does not cut again.
 */
#include "hxdrawboard.h"

#include "hximagestack.h"
#include "hxscreenshotglobal.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVector>

#include <cmath>

Q_LOGGING_CATEGORY(lcDrawBoard, "Hx.DrawBoard")

namespace {

// The pen type that draws nothing by dragging: a release asks for a text editor instead.
constexpr int kTextType = 4;
constexpr int kHistory = 50;
constexpr double kArrowHead = 15.0;
const QColor kFrameColour(0xfe, 0x89, 0x5f);

// Rounds towards zero, so 7.5 and -7.5 become 7 and -7 and both sides of an arrow come out alike.
int trunc(double value)
{
    return int(std::trunc(value));
}

// The head (length and base width at most 15) and the shaft that narrows
// from a third of the head's base to a point at the start.
void drawArrow(QPainter &painter, const QPoint &s, const QPoint &t)
{
    const double d = std::hypot(t.x() - s.x(), t.y() - s.y());
    // An arrow shorter than 15 is all head: at length 6 the head's base lies at the start point.
    // At length 0 the points coincide.
    const double l = std::min(d, kArrowHead);
    const double theta = std::atan2(t.y() - s.y(), t.x() - s.x());
    const double m = l * std::cos(theta);
    const double n = l * std::sin(theta);
    const double u = (l / 2) * std::sin(theta);
    const double v = (l / 2) * std::cos(theta);
    painter.setBrush(QBrush(painter.pen().color(), Qt::SolidPattern));
    // For an arrow from (0, 0) to (100, 0), m is 15, n and u are 0 and v is 7.5, so the head is
    // (100, 0), (85, 7), (85, -7). The shaft below then runs from (0, 0) to (85, 2) and (85, -2).
    const QPolygon head({t, QPoint(t.x() - trunc(m + u), t.y() - trunc(n - v)),
                         QPoint(t.x() - trunc(m - u), t.y() - trunc(n + v))});
    const QPolygon shaft({s, QPoint(t.x() - trunc(m + u) + trunc(n / 3), t.y() - trunc(n - v) - trunc(m / 3)),
                          QPoint(t.x() - trunc(trunc(n / 3) + m - u), t.y() - trunc(n + v) + trunc(m / 3))});
    painter.drawPolygon(head, Qt::OddEvenFill);
    painter.drawPolygon(shaft, Qt::OddEvenFill);
}

} // namespace

class HxDrawBoardPrivate
{
public:
    explicit HxDrawBoardPrivate(HxDrawBoard *q)
        : q_ptr(q)
        , stack(new HxImageStack(kHistory))
    {
    }

    // Square caps reach half the pen's width past each end, which closes the gaps between the
    // separate lines of a freehand stroke.
    QPen pen() const { return QPen(penColor, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }
    void preview();

    HxDrawBoard *const q_ptr;
    Q_DECLARE_PUBLIC(HxDrawBoard)
    QPointer<QQuickPaintedItem> father;
    QPoint capturedWindowPosition;
    QSize capturedWindowSize {-1, -1};
    // What is shown and saved. During a drag it runs ahead of the stack's top; the release pushes
    // it and undo sets it back.
    QPixmap picture;
    bool pressed = false;
    int penType = 0;
    int penWidth = 1;
    QColor penColor {0xea, 0x57, 0x5c};
    // The positions of the current drag in item coordinates, started afresh by each press that
    // begins one.
    QVector<QPoint> points;
    QSharedPointer<HxImageStack> stack;
    HxPicture originPainting;
};

// The gesture so far, drawn over the last finished picture.
void HxDrawBoardPrivate::preview()
{
    Q_Q(HxDrawBoard);
    // Starting from the finished picture on every move keeps the earlier stages of the drag from
    // piling up. QPainter detaches the shared pixmap, so the one on the stack stays unchanged.
    picture = stack->top();
    if (picture.isNull() || points.isEmpty())
        return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen());
    // From point to point whichever way the drag went.
    const QRectF spanned = QRectF(QPointF(points.first()), QPointF(points.last())).normalized();
    switch (penType) {
    case 0:
        painter.drawRect(spanned);
        break;
    case 1:
        painter.drawEllipse(spanned);
        break;
    case 2:
        drawArrow(painter, points.first(), points.last());
        break;
    case 3:
        // The whole stroke is drawn again each time, since the copy above holds none of it.
        for (int i = 1; i < points.size(); ++i)
            painter.drawLine(points[i - 1], points[i]);
        break;
    default:
        break;
    }
    painter.end();
    q->update();
}

HxDrawBoard::HxDrawBoard(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , d_ptr(new HxDrawBoardPrivate(this))
{
    HxScreenshotGlobal::registerPictureType();
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    d_func()->stack->clear();
}

HxDrawBoard::~HxDrawBoard() = default;

QQuickPaintedItem *HxDrawBoard::father() const
{
    return d_func()->father;
}

void HxDrawBoard::setFather(QQuickPaintedItem *father)
{
    Q_D(HxDrawBoard);
    if (d->father == father)
        return;
    d->father = father;
    emit fatherChanged();
}

QVariant HxDrawBoard::originPainting() const
{
    return QVariant::fromValue(d_func()->originPainting);
}

void HxDrawBoard::setOriginPainting(const QVariant &picture)
{
    Q_D(HxDrawBoard);
    const HxPicture pointer = HxScreenshotGlobal::pictureOf(picture);
    if (pointer == d->originPainting)
        return;
    // Only stored here; the board's picture is cut from it in setCapturedWindowSize.
    d->originPainting = pointer;
    emit originPaintingChanged();
}

QSize HxDrawBoard::capturedWindowSize() const
{
    return d_func()->capturedWindowSize;
}

void HxDrawBoard::setCapturedWindowSize(const QSize &size)
{
    Q_D(HxDrawBoard);
    if (d->capturedWindowSize == size)
        return;
    d->capturedWindowSize = size;
    // Cut at the item's present position, which setCapturedWindowPosition sets. An equal size
    // returns above, so it neither cuts nor pushes again.
    d->picture
        = HxScreenshotGlobal::copyPart(d->originPainting, QRect(QPoint(qRound(x()), qRound(y())), size));
    // This becomes the base that the drawing starts from; preview and slotDrawText give up when
    // the top is null.
    d->stack->push(d->picture);
    setSize(QSizeF(size));
    update();
    emit capturedWindowSizeChanged();
}

QPoint HxDrawBoard::capturedWindowPosition() const
{
    return d_func()->capturedWindowPosition;
}

void HxDrawBoard::setCapturedWindowPosition(const QPoint &point)
{
    Q_D(HxDrawBoard);
    if (d->capturedWindowPosition == point)
        return;
    d->capturedWindowPosition = point;
    // Moves the item only; the picture already cut stays as it is.
    setPosition(point);
    emit capturedWindowPositionChanged();
}

int HxDrawBoard::penType() const
{
    return d_func()->penType;
}

void HxDrawBoard::setPenType(int type)
{
    Q_D(HxDrawBoard);
    if (d->penType == type)
        return;
    d->penType = type;
    emit penTypeChanged();
}

int HxDrawBoard::penWidth() const
{
    return d_func()->penWidth;
}

void HxDrawBoard::setPenWidth(int width)
{
    Q_D(HxDrawBoard);
    if (d->penWidth == width)
        return;
    d->penWidth = width;
    emit penWidthChanged();
}

QColor HxDrawBoard::penColor() const
{
    return d_func()->penColor;
}

void HxDrawBoard::setPenColor(const QColor &colour)
{
    Q_D(HxDrawBoard);
    if (d->penColor == colour)
        return;
    d->penColor = colour;
    emit penColorChanged();
}

bool HxDrawBoard::slotUndo()
{
    Q_D(HxDrawBoard);
    // The last picture is kept as the base. With the base and two drawings on the stack, two calls
    // return true and the third returns false.
    if (d->stack->count() < 2)
        return false;
    d->stack->pop();
    d->picture = d->stack->top();
    update();
    return true;
}

void HxDrawBoard::slotSaveToClipboard()
{
    Q_D(HxDrawBoard);
    if (d->picture.isNull()) {
        qCWarning(lcDrawBoard) << "nothing to put on the clipboard: the board is empty";
        return;
    }
    // Takes the picture as shown, so a drag still in progress is included.
    QGuiApplication::clipboard()->setPixmap(d->picture, QClipboard::Clipboard);
}

void HxDrawBoard::slotSaveToLocal(const QString &fileName)
{
    Q_D(HxDrawBoard);
    if (fileName.isEmpty())
        return;
    const QString path = HxScreenshotGlobal::localFileName(fileName);
    if (d->picture.isNull() || !d->picture.save(path))
        qCWarning(lcDrawBoard) << "the picture could not be saved to" << path;
}

void HxDrawBoard::slotDrawText(const QRect &rect, const QString &text)
{
    Q_D(HxDrawBoard);
    if (text.isEmpty())
        return;
    // Starts from the last finished picture, so a preview not yet pushed is left out of the text's
    // picture.
    d->picture = d->stack->top();
    if (d->picture.isNull())
        return;
    QPainter painter(&d->picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(d->pen());
    QFont font(QStringLiteral("Microsoft YaHei"));
    // The pen width also sets the text size: width 1 gives 12 pixels, width 5 gives 16.
    font.setPixelSize(d->penWidth + 11);
    painter.setFont(font);
    // The rectangle is in the board's coordinates, and the default QTextOption wraps the text at
    // word boundaries within it.
    painter.drawText(QRectF(rect), text, QTextOption());
    // Painting must end before the pixmap goes to the stack, so that what is stored is finished.
    painter.end();
    update();
    d->stack->push(d->picture);
}

void HxDrawBoard::mousePressEvent(QMouseEvent *event)
{
    Q_D(HxDrawBoard);
    if (event->button() != Qt::LeftButton || d->penType == kTextType)
        return;
    d->pressed = true;
    d->points = {event->pos()};
}

void HxDrawBoard::mouseMoveEvent(QMouseEvent *event)
{
    Q_D(HxDrawBoard);
    if (!d->pressed || d->penType == kTextType)
        return;
    d->points.append(event->pos());
    d->preview();
}

void HxDrawBoard::mouseReleaseEvent(QMouseEvent *event)
{
    Q_D(HxDrawBoard);
    if (event->button() != Qt::LeftButton)
        return;
    if (d->penType == kTextType) {
        // Passes the click in item coordinates. The text itself comes back through slotDrawText,
        // which pushes its own picture, so nothing is pushed here.
        emit editRequested(event->localPos().x(), event->localPos().y());
        return;
    }
    if (!d->pressed)
        return;
    d->pressed = false;
    d->points.append(event->pos());
    // Makes the drawing the new top, from which the next drag starts and which undo removes.
    d->stack->push(d->picture);
}

void HxDrawBoard::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit saveToClipBoard();
}

void HxDrawBoard::hoverMoveEvent(QHoverEvent *event)
{
    Q_UNUSED(event)
    if (!d_func()->pressed)
        setCursor(QCursor(Qt::CrossCursor));
}

void HxDrawBoard::paint(QPainter *painter)
{
    Q_D(HxDrawBoard);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPixmap(0, 0, d->picture);
    painter->setPen(QPen(kFrameColour, 2));
    painter->setBrush(Qt::NoBrush);
    // The frame is painted over the item and not into the picture, so saved copies do not have it.
    painter->drawRect(QRectF(0, 0, width(), height()));
}
