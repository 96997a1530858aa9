/*
 * Shows and adjusts the chosen part of a captured picture, and hands that part to the clipboard or
 * a file. Hovering picks a zone and, with it, the corner that must stay put; a drag then either
 * moves the rectangle or rebuilds it from that corner and the cursor. Both ways end in
 * captureRect, which painting and saving read, so the picture shown and the picture saved come
 * from the same place. The drag code compares global cursor positions with the item's own
 * position, which works while the parent's origin lies at the screen's origin.
 */
#include "hxcapturer.h"

#include "hxscreenshotglobal.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>

#include <cmath>

Q_LOGGING_CATEGORY(lcCapturer, "Hx.Capturer")

namespace {

// Width of the strip inside an edge where hovering takes hold of that edge. Both ends count: with
// the left edge at 100, x from 100 to 106 is on it.
constexpr int kBand = 6;
// Zones 0 to 3 are the top, bottom, left and right edges, 4 to 7 the top-left, bottom-left,
// bottom-right and top-right corners; 8 is what remains inside.
constexpr int kMoveZone = 8;
const QColor kFrameColour(0xfe, 0x89, 0x5f);

// The previous move of any capturer of the process, to tell the direction
// of a move.
QPoint &lastMove()
{
    static QPoint shared;
    return shared;
}

// The right and bottom values are position plus size, one more than QRect::right() would give: x
// 100 and width 200 make 300, not 299. Rebuilding a rectangle from these edges therefore keeps its
// size.
struct Edges
{
    int px, py, right, bottom;
};

} // namespace

class HxCapturerPrivate
{
public:
    explicit HxCapturerPrivate(HxCapturer *q)
        : q_ptr(q)
    {
    }

    Edges edges() const;
    void setGeometryFrom(const QPoint &corner);
    void chooseZone(const QPoint &cursor);
    void resize(const QPoint &cursor);
    void move(const QPoint &cursor);
    void place(const QPoint &position);
    // Cuts from the grab and not from the painted item, so the frame and handles stay out of the
    // saved picture.
    QPixmap picture() const { return HxScreenshotGlobal::copyPart(originPainting, captureRect); }

    HxCapturer *const q_ptr;
    Q_DECLARE_PUBLIC(HxCapturer)
    QPointer<QQuickPaintedItem> father;
    // The corner that stays put during a resize. chooseZone overwrites it on hover, so a value set
    // through the property lasts only until then.
    QPoint startPoint;
    QPoint endPoint;
    QPolygon handles;
    int zone = kMoveZone;
    bool pressed = false;
    QPoint offset;
    QRect captureRect;
    QPoint capturedWindowPosition;
    QSize capturedWindowSize {-1, -1};
    HxPicture originPainting;
};

Edges HxCapturerPrivate::edges() const
{
    const HxCapturer *q = q_ptr;
    const int px = qRound(q->x());
    const int py = qRound(q->y());
    return {px, py, int(px + q->width()), int(py + q->height())};
}

// The corner may lie on either side of startPoint: start (100, 100) and corner (40, 160) give a 60
// by 60 rectangle at (40, 100).
void HxCapturerPrivate::setGeometryFrom(const QPoint &corner)
{
    Q_Q(HxCapturer);
    const int a = corner.x();
    const int b = corner.y();
    // A corner left of or above the origin is refused whole, so both axes keep their last
    // geometry.
    if (a < 0 || b < 0)
        return;
    const int s = startPoint.x();
    const int t = startPoint.y();
    const int w = qAbs(a - s);
    const int h = qAbs(b - t);
    captureRect = QRect(qMin(a, s), qMin(b, t), w, h);
    q->setPosition(captureRect.topLeft());
    q->setSize(QSizeF(w, h));
    q->setCapturedWindowPosition(captureRect.topLeft());
    q->setCapturedWindowSize(QSize(w, h));
    // Item coordinates, so a move leaves them valid and only a new size needs new ones.
    handles = QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, 0),
                        QPoint(w / 2, h), QPoint(0, h / 2), QPoint(w, h / 2)});
    q->update();
}

void HxCapturerPrivate::chooseZone(const QPoint &cursor)
{
    Q_Q(HxCapturer);
    const Edges e = edges();
    const int cx = cursor.x();
    const int cy = cursor.y();
    const bool left = e.px <= cx && cx <= e.px + kBand;
    const bool right = e.right - kBand <= cx && cx <= e.right;
    const bool top = e.py <= cy && cy <= e.py + kBand;
    const bool bottom = e.bottom - kBand <= cy && cy <= e.bottom;
    struct Row
    {
        bool test;
        int zone;
        Qt::CursorShape shape;
        QPoint fixed;
    };
    // The first matching row wins, so the corners come before the edges they overlap, and the last
    // row catches everything inside. The fixed point becomes startPoint, opposite to the corner
    // that resize will pass.
    const Row rows[] = {
        {top && left, 4, Qt::SizeFDiagCursor, {e.right, e.bottom}},
        {right && bottom, 6, Qt::SizeFDiagCursor, {e.px, e.py}},
        {left && bottom, 5, Qt::SizeBDiagCursor, {e.right, e.py}},
        {right && top, 7, Qt::SizeBDiagCursor, {e.px, e.bottom}},
        {left, 2, Qt::SizeHorCursor, {e.right, e.py}},
        {right, 3, Qt::SizeHorCursor, {e.px, e.py}},
        {top, 0, Qt::SizeVerCursor, {e.right, e.bottom}},
        {bottom, 1, Qt::SizeVerCursor, {e.px, e.py}},
        {true, kMoveZone, Qt::SizeAllCursor, {e.px, e.py}},
    };
    for (const Row &row : rows) {
        if (!row.test)
            continue;
        zone = row.zone;
        q->setCursor(row.shape);
        startPoint = row.fixed;
        return;
    }
}

// An edge drag takes one coordinate from the cursor and the other from the current edges, so the
// other dimension keeps its size. With the area spanning x 100 to 300 and y 50 to 150, zone 0 has
// startPoint (300, 150); dragging to y 30 passes (100, 30) and gives 200 by 120 at (100, 30).
void HxCapturerPrivate::resize(const QPoint &cursor)
{
    const Edges e = edges();
    switch (zone) {
    case 0:
        setGeometryFrom({e.px, cursor.y()});
        break;
    case 1:
        setGeometryFrom({e.right, cursor.y()});
        break;
    case 2:
    case 3:
        setGeometryFrom({cursor.x(), e.bottom});
        break;
    default:
        setGeometryFrom(cursor);
        break;
    }
}

// Moves with the cursor, but an area that touches an edge of the screen
// stays there while the cursor keeps pushing outwards.
void HxCapturerPrivate::move(const QPoint &cursor)
{
    Q_Q(HxCapturer);
    // The picture is in device pixels, the area in logical ones.
    const int k = HxScreenshotGlobal::devicePixelRatio();
    // A picture 3840 pixels wide at ratio 2 is 1920 logical units wide.
    const int W = originPainting ? originPainting->width() / k : 0;
    const int H = originPainting ? originPainting->height() / k : 0;
    const int x = qRound(q->x());
    const int y = qRound(q->y());
    const int w = int(q->width());
    const int h = int(q->height());
    const int mx = cursor.x();
    const int my = cursor.y();
    const QPoint last = lastMove();
    const bool toRight = mx > last.x(), toLeft = mx < last.x();
    const bool down = my > last.y(), up = my < last.y();
    // Contact is judged at the position before this step, and it holds the area only while the
    // cursor moves outwards.
    const bool atRight = x + w >= W, atBottom = y + h >= H, atLeft = x <= 0, atTop = y <= 0;
    const QPoint free(mx - offset.x(), my - offset.y());
    QPoint next = free;
    // Corners are tested first, because the single-edge cases below hold one axis and let the
    // other follow the cursor.
    if (atRight && toRight && atBottom && down)
        next = {W - w, H - h};
    else if (atRight && toRight && atTop && up)
        next = {W - w, 0};
    else if (atLeft && toLeft && atBottom && down)
        next = {0, H - h};
    else if (atLeft && toLeft && atTop && up)
        next = {0, 0};
    else if (atRight && toRight)
        next = {W - w, free.y()};
    else if (atBottom && down)
        next = {free.x(), H - h};
    else if (atLeft && toLeft)
        next = {0, free.y()};
    else if (atTop && up)
        next = {free.x(), 0};
    // Taken anew so that a held area follows as soon as the cursor turns back. Held at x 1520 with
    // offset 100, a cursor going from 1620 to 1630 makes the offset 110; going back to 1625 then
    // gives 1515.
    offset = cursor - next;
    lastMove() = cursor;
    place(next);
}

void HxCapturerPrivate::place(const QPoint &position)
{
    Q_Q(HxCapturer);
    captureRect = QRect(position, captureRect.size());
    q->setPosition(position);
    q->setCapturedWindowPosition(position);
    // Moving an item does not repaint it, yet the part of the picture it must show has changed.
    q->update();
}

HxCapturer::HxCapturer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , d_ptr(new HxCapturerPrivate(this))
{
    HxScreenshotGlobal::registerPictureType();
    // Without hover events chooseZone would not run, and every drag would be a move.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

HxCapturer::~HxCapturer() = default;

QQuickPaintedItem *HxCapturer::father() const
{
    return d_func()->father;
}

void HxCapturer::setFather(QQuickPaintedItem *father)
{
    Q_D(HxCapturer);
    if (d->father == father)
        return;
    d->father = father;
    emit fatherChanged();
}

QVariant HxCapturer::originPainting() const
{
    return QVariant::fromValue(d_func()->originPainting);
}

void HxCapturer::setOriginPainting(const QVariant &picture)
{
    Q_D(HxCapturer);
    const HxPicture pointer = HxScreenshotGlobal::pictureOf(picture);
    if (pointer == d->originPainting)
        return;
    d->originPainting = pointer;
    emit originPaintingChanged();
    update();
}

QPoint HxCapturer::startPoint() const
{
    return d_func()->startPoint;
}

void HxCapturer::setStartPoint(const QPoint &point)
{
    Q_D(HxCapturer);
    if (d->startPoint == point)
        return;
    d->startPoint = point;
    emit startPointChanged();
}

QPoint HxCapturer::endPoint() const
{
    return d_func()->endPoint;
}

void HxCapturer::setEndPoint(const QPoint &point)
{
    Q_D(HxCapturer);
    if (d->endPoint == point)
        return;
    d->endPoint = point;
    // The geometry is set before the signal, so its handlers already see the new rectangle.
    d->setGeometryFrom(point);
    emit endPointChanged();
}

QSize HxCapturer::capturedWindowSize() const
{
    return d_func()->capturedWindowSize;
}

void HxCapturer::setCapturedWindowSize(const QSize &size)
{
    Q_D(HxCapturer);
    if (d->capturedWindowSize == size)
        return;
    d->capturedWindowSize = size;
    emit capturedWindowSizeChanged();
}

QPoint HxCapturer::capturedWindowPosition() const
{
    return d_func()->capturedWindowPosition;
}

void HxCapturer::setCapturedWindowPosition(const QPoint &point)
{
    Q_D(HxCapturer);
    if (d->capturedWindowPosition == point)
        return;
    d->capturedWindowPosition = point;
    emit capturedWindowPositionChanged();
}

void HxCapturer::slotSaveToClipboard()
{
    const QPixmap picture = d_func()->picture();
    if (picture.isNull()) {
        qCWarning(lcCapturer) << "nothing to put on the clipboard: the area is empty";
        return;
    }
    QGuiApplication::clipboard()->setPixmap(picture, QClipboard::Clipboard);
}

void HxCapturer::slotSaveToLocal(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    const QString path = HxScreenshotGlobal::localFileName(fileName);
    const QPixmap picture = d_func()->picture();
    // QPixmap::save takes the format from the file name's suffix. A failure is only logged; the
    // caller gets no result.
    if (picture.isNull() || !picture.save(path))
        qCWarning(lcCapturer) << "the picture could not be saved to" << path;
}

// The corners may arrive in either order from the QML bindings; the
// geometry follows both once they are all set.
void HxCapturer::componentComplete()
{
    Q_D(HxCapturer);
    QQuickPaintedItem::componentComplete();
    d->setGeometryFrom(d->endPoint);
}

void HxCapturer::mousePressEvent(QMouseEvent *event)
{
    Q_D(HxCapturer);
    if (event->button() != Qt::LeftButton)
        return;
    d->pressed = true;
    d->offset = event->globalPos() - QPoint(qRound(x()), qRound(y()));
    // The first move's direction is measured from the press, not from where an earlier drag ended.
    lastMove() = event->globalPos();
    if (d->father)
        d->father->setCursor(cursor());
}

void HxCapturer::mouseMoveEvent(QMouseEvent *event)
{
    Q_D(HxCapturer);
    if (!d->pressed)
        return;
    // Global positions are needed because the item itself moves or resizes during the drag, which
    // would shift local ones.
    if (d->zone == kMoveZone)
        d->move(event->globalPos());
    else
        d->resize(event->globalPos());
}

void HxCapturer::mouseReleaseEvent(QMouseEvent *event)
{
    Q_D(HxCapturer);
    if (event->button() != Qt::LeftButton)
        return;
    d->pressed = false;
    if (d->zone != kMoveZone)
        setCursor(Qt::SizeAllCursor);
}

void HxCapturer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit saveToClipBoard();
}

void HxCapturer::hoverMoveEvent(QHoverEvent *event)
{
    Q_D(HxCapturer);
    // The zone is frozen while the button is held, so a drag keeps its edge even when the cursor
    // leaves the strip.
    if (!d->pressed)
        d->chooseZone(mapToGlobal(event->posF()).toPoint());
}

void HxCapturer::paint(QPainter *painter)
{
    Q_D(HxCapturer);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int dpr = HxScreenshotGlobal::devicePixelRatio();
    // The target is in item units, the source in device pixels: at ratio 2, a 200 by 120 area at
    // (100, 30) reads 400 by 240 pixels at (200, 60).
    if (d->originPainting)
        painter->drawPixmap(QRect(0, 0, d->captureRect.width(), d->captureRect.height()), *d->originPainting,
                            QRect(d->captureRect.topLeft() * dpr, d->captureRect.size() * dpr));
    painter->setPen(QPen(kFrameColour, 2));
    painter->drawRect(QRectF(0, 0, width(), height()));
    painter->setPen(QPen(kFrameColour, 4));
    // A pen 4 wide on a circle of radius 2 covers everything from the centre out to 4, so each
    // handle is a solid dot without a brush.
    for (const QPoint &handle : qAsConst(d->handles))
        painter->drawEllipse(handle, 2, 2);
}
