/*
 * Runs a share from the start dialog to its end. Confirming the start dialog leads to
 * startSelection, which either shares the whole screen at once or lets the user pick a window or
 * drag an area. fixArea then shrinks the full-screen overlay to a frame around that area, and the
 * tool bar starts the countdown. When the clock finishes, the tool bar is told to begin sharing.
 * The window title carries the state (Select, Start, Stop, Cancel), and closeAll is the common way
 * out.
 */
#include "hxmaindialog.h"

#include "framelesshelper.h"
#include "hxclockdialog.h"
#include "hxdesktopmetrics.h"
#include "hxmaindialog_p.h"
#include "hxstartdialog.h"
#include "hxtoolbar.h"

#include <hxx11desktop.h>
#include <qxtglobalshortcut.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

Q_LOGGING_CATEGORY(lcMainDialog, "Hx.DesktopShare.MainDialog")

QList<QRect> windowRects;

namespace {

const QColor orange(QStringLiteral("#ff895f"));

} // namespace

HxMainDialogPrivate::HxMainDialogPrivate(HxMainDialog *dialog)
    : q(dialog)
{
}

void HxMainDialogPrivate::createChildren()
{
    // The tool bar comes first because the clock dialog takes it as its parent.
    toolBar = new HxToolBar(q);
    clockDialog = new HxClockDialog(toolBar);
    startDialog = new HxStartDialog(q);
    escape = new QxtGlobalShortcut(QKeySequence(QStringLiteral("escape")), q);
    if (!escape->isRegistered())
        qCWarning(lcMainDialog) << "Escape is not taken from the desktop: it cannot end the share";
}

void HxMainDialogPrivate::connectChildren()
{
    QObject::connect(clockDialog, &HxClockDialog::signalClockFinished, q, [this] { onClockFinished(); });
    QObject::connect(escape, &QxtGlobalShortcut::activated, q, [this] { onEscape(); });
    QObject::connect(toolBar, &HxToolBar::signalCancel, q, [this] {
        closeAll();
        q->setWindowTitle(QStringLiteral("Cancel"));
    });
    QObject::connect(toolBar, &HxToolBar::signalStartShare, q, [this] { startClock(); });
    QObject::connect(toolBar, &HxToolBar::signalStopShare, q, [this] {
        closeAll();
        q->setWindowTitle(QStringLiteral("Stop"));
    });
    QObject::connect(toolBar, &HxToolBar::signalPositionChanged, q,
                     [this](const QPoint &pos) { centreClockOn(pos); });
    QObject::connect(startDialog, &HxStartDialog::signalClose, q, [this] { closeAll(); });
    QObject::connect(startDialog, &HxStartDialog::signalConfirm, q, [this] { startSelection(); });
    // Mode 0 shares the whole desktop; the mouse handlers and resizeEvent act only in mode 1, the
    // area selection.
    QObject::connect(startDialog, &HxStartDialog::signalShareMode, q, [this](int index) {
        shareMode = index;
        desktopRect();
    });
}

QRect HxMainDialogPrivate::desktopRect()
{
    // Measured once and then kept, so a later change of the screen layout is not seen; only an
    // empty result is measured again.
    if (desktopRect_.isEmpty())
        desktopRect_ = HxDesktopMetrics::desktopRect();
    return desktopRect_;
}

void HxMainDialogPrivate::startSelection()
{
    startDialog->close();
    q->setWindowTitle(QStringLiteral("Select"));
    // Lets the client and the screen catch up; Escape may come in meanwhile
    // and close everything, and then nothing is to be shown.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (closed)
        return;
    // Listed before the overlay is shown, or the overlay itself could be the topmost window under
    // every cursor position.
    windowRects = HxDesktopMetrics::candidateWindows();
    if (shareMode == 0)
        startDesktopShare();
    else
        startAreaSelection();
}

void HxMainDialogPrivate::showOverlay()
{
    // Placed on the primary screen first, so that going full screen happens there.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        q->setGeometry(screen->geometry());
    q->showFullScreen();
}

// Nothing has to be selected here, so the countdown starts at once. screenRect is in device pixels
// and widgets use logical ones: 3840 by 2160 at ratio 2 gives a dialog of 1920 by 1080, and a tool
// bar 400 wide goes to x = (1920 - 400) / 2 = 760.
void HxMainDialogPrivate::startDesktopShare()
{
    const int ratio = HxDesktopMetrics::ratio();
    showOverlay();
    q->setFixedSize(screenRect.width() / ratio, screenRect.height() / ratio);
    q->update();
    toolBar->setPosition(QStringLiteral("TopFixed"));
    toolBar->move((screenRect.width() / ratio - toolBar->width()) / 2, 2);
    toolBar->show();
    startClock();
}

void HxMainDialogPrivate::startAreaSelection()
{
    showOverlay();
    q->setCursor(QCursor(QPixmap(QStringLiteral(":/HxQuick/DesktopShare/1.0/icons/cursor.png"))));
    // Marks a candidate before the mouse has moved for the first time.
    snapToWindowUnderCursor();
    q->update();
}

void HxMainDialogPrivate::snapToWindowUnderCursor()
{
    QPoint cursor;
    // Cleared first, so that an unknown cursor position or a spot without a window leaves no
    // candidate, and fixArea then does nothing.
    selectionRect = QRect();
    if (!HxX11Desktop::cursorPos(&cursor))
        return;
    // The first entry holding the cursor is the topmost window there.
    const auto hit = std::find_if(windowRects.cbegin(), windowRects.cend(),
                                  [&](const QRect &rect) { return rect.contains(cursor); });
    if (hit == windowRects.cend())
        return;
    // The list is in device pixels and the selection in logical ones. With the overlay at the
    // origin and ratio 2, a window at (200, 100) of 1001 by 800 becomes (100, 50) of 500 by 400;
    // the division drops the odd pixel.
    const int ratio = HxDesktopMetrics::ratio();
    const QPoint topLeft = q->mapFromGlobal(hit->topLeft());
    selectionRect
        = QRect(topLeft.x() / ratio, topLeft.y() / ratio, hit->width() / ratio, hit->height() / ratio);
}

void HxMainDialogPrivate::fixArea()
{
    // Reset before the early return, so a release without an area still ends the drag.
    pressed = false;
    // Nothing under the cursor and no drag: there is no area to fix yet.
    if (selectionRect.isEmpty())
        return;
    q->setCursor(Qt::ArrowCursor);
    const QRect sel = selectionRect;
    pressPoint = sel.topLeft();
    currentPoint = sel.bottomRight();
    // The dialog grows by half a border on each side, so that the frame drawn by paintFixedArea
    // lies on the selection. With a borderWidth of 4, a selection at (100, 50) of 500 by 400 gives
    // a dialog at (98, 48) of 504 by 404.
    const int half = borderWidth / 2;
    const int ratio = HxDesktopMetrics::ratio();
    const int sw = desktopRect().width() / ratio;
    const int sh = desktopRect().height() / ratio;
    int x = sel.x() - half, y = sel.y() - half;
    int w = sel.width() + 2 * half, h = sel.height() + 2 * half;
    // At the left and top edges the dialog starts at 0 and loses the part outside: x = -10 and
    // width 300 with half = 2 give a width of 292, so the right edge stays at 292, half a border
    // past the selection.
    if (sel.x() <= 0) {
        x = 0;
        w = sel.width() + sel.x() + half;
    }
    if (sel.y() <= 0) {
        y = 0;
        h = sel.height() + sel.y() + half;
    }
    // An area that begins inside the desktop ends exactly at its far edge: with sw = 1920, half =
    // 2 and x = 1700 the dialog starts at 1698 and is 222 wide, which makes 1920.
    if (sel.x() + sel.width() >= sw)
        w = sw + half - sel.x();
    if (sel.y() + sel.height() >= sh)
        h = sh + half - sel.y();
    // Set before the geometry changes: from here on the mouse handlers leave the area alone and
    // paintEvent draws the fixed frame. The empty selectionRect keeps the old candidate from being
    // painted into the smaller dialog.
    selected = true;
    selectionRect = QRect();
    // Full screen has to be left first, since the window would otherwise be held at the size of
    // the screen.
    q->setWindowState(q->windowState() & ~Qt::WindowFullScreen);
    q->setGeometry(x, y, w, h);
    q->update();
    // resizeEvent places the tool bar too, but it comes only when the size changes.
    placeToolBar();
    toolBar->show();
}

// Tries below the dialog and right-aligned, then left-aligned, then above, and last inside the top
// edge. Take a desktop 480 high, a dialog 404 high, a tool bar 40 high and a gap of 5. With the
// dialog's top at 50, y = 459 exceeds 440, so the bar goes above to y = 5. With the top at 40,
// above would be -5, so it goes inside to y = 45 and the name gets the suffix In.
void HxMainDialogPrivate::placeToolBar()
{
    const int ratio = HxDesktopMetrics::ratio();
    const QPoint topLeft = HxDesktopMetrics::windowTopLeft(q);
    const int sh = desktopRect().height() / ratio;
    const int left = topLeft.x(), top = topLeft.y();
    QString position = QStringLiteral("BottomRight");
    int x = left + q->width() - toolBar->width();
    if (x < 0) {
        x = left;
        position = QStringLiteral("BottomLeft");
    }
    int y = top + q->height() + toolBarGap;
    if (sh - toolBar->height() < y) {
        position = x == left ? QStringLiteral("TopLeft") : QStringLiteral("TopRight");
        y = top - toolBarGap - toolBar->height();
        if (y < 0) {
            y = top + toolBarGap;
            position += QStringLiteral("In");
        }
    }
    toolBar->setPosition(position);
    toolBar->move(x, y);
}

void HxMainDialogPrivate::centreClockOn(const QPoint &dialogPos)
{
    // The offset may be negative: on a dialog 200 wide the clock, 260 wide, starts 30 pixels to
    // its left and is still centred.
    clockDialog->move(dialogPos.x() + (q->width() - clockDialog->width()) / 2,
                      dialogPos.y() + (q->height() - clockDialog->height()) / 2);
}

void HxMainDialogPrivate::startClock()
{
    if (clockDialog->isHidden())
        clockDialog->show();
    centreClockOn(q->pos());
    // Does nothing while a countdown runs, so a second start request only centres the clock again.
    clockDialog->startClock();
}

// Can run more than once, for instance on a cancel and again from the destructor. It leaves the
// window title alone; callers that report an outcome set it afterwards.
void HxMainDialogPrivate::closeAll()
{
    toolBar->stopSharing();
    toolBar->close();
    startDialog->close();
    // Without this the timer could still run out and onClockFinished would set the title to Start
    // after the end.
    clockDialog->stopClock();
    clockDialog->close();
    q->close();
    // Tells a startSelection still waiting in processEvents to show nothing, and turns off the
    // selection by mouse.
    closed = true;
    // The key belongs to the other programs again: a closed dialog lives on
    // until the client deletes it.
    escape->setShortcut(QKeySequence());
}

void HxMainDialogPrivate::onEscape()
{
    closeAll();
    // closeAll has not touched the title, so it still shows whether the countdown had finished:
    // Start becomes Stop, anything else becomes Cancel.
    const bool sharing = q->windowTitle() == QLatin1String("Start");
    q->setWindowTitle(sharing ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
}

void HxMainDialogPrivate::onClockFinished()
{
    // From here on Escape counts as stopping a share, no longer as cancelling one.
    q->setWindowTitle(QStringLiteral("Start"));
    toolBar->beginSharing();
}

HxMainDialog::HxMainDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , d_ptr(new HxMainDialogPrivate(this))
{
    Q_D(HxMainDialog);
    setObjectName(QStringLiteral("HxMainDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    // paintEvent writes every pixel first, so the background fill before it
    // would be painted over at once.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button must arrive too, as they make the candidate follow the
    // cursor.
    setAttribute(Qt::WA_MouseTracking);
    auto *helper = new FramelessHelper(this);
    helper->setResizeMargins(d->borderWidth + 1, d->borderWidth + 1, d->borderWidth + 1, d->borderWidth + 1);
    helper->setMaximizeOverhang(9, 9, 9, 9);
    // Without a caption strip, presses inside the dialog are not taken for window dragging and
    // reach the handlers that draw the area.
    helper->setCaptionHeight(0);
    d->screenRect = HxDesktopMetrics::screenRect();
    d->desktopRect();
    // Also applies to very small selections: with a borderWidth of 4 the dialog is at least 10 by
    // 10, although a selection of 5 by 1 would ask for 9 by 5.
    setMinimumSize(2 * d->borderWidth + 2, 2 * d->borderWidth + 2);
    // connectChildren uses the pointers set here, so the order matters.
    d->createChildren();
    d->connectChildren();
}

HxMainDialog::~HxMainDialog()
{
    // The private data still exists in the destructor's body, and closeAll gives back the Escape
    // key if that has not happened yet.
    d_func()->closeAll();
}

void HxMainDialog::slotShowDialog()
{
    d_func()->startDialog->show();
}

void HxMainDialog::slotNetworkStatusChanged(bool status)
{
    d_func()->toolBar->setNetworkStatus(status);
}

void HxMainDialog::mousePressEvent(QMouseEvent *event)
{
    Q_D(HxMainDialog);
    if (d->shareMode != 1 || d->selected || d->closed)
        return QDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        // The candidate stays as it is, so a plain click fixes the window under the cursor and
        // only a longer drag replaces it.
        d->pressPoint = event->pos();
        d->pressed = true;
    } else if (event->button() == Qt::RightButton) {
        d->closeAll();
        setWindowTitle(QStringLiteral("Cancel"));
    }
}

void HxMainDialog::mouseMoveEvent(QMouseEvent *event)
{
    Q_D(HxMainDialog);
    if (d->shareMode != 1 || d->selected || d->closed)
        return QDialog::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || !d->pressed) {
        d->snapToWindowUnderCursor();
        update();
        return;
    }
    d->currentPoint = event->pos();
    const QPoint delta = d->currentPoint - d->pressPoint;
    // With a borderWidth of 4, a move of (4, 4) keeps the snapped window and (5, 3) starts a free
    // area. A move of (5, 0) gives an empty rectangle, which fixArea ignores.
    const int threshold = d->borderWidth + 1;
    if (qAbs(delta.x()) < threshold && qAbs(delta.y()) < threshold)
        return;
    // Ordered by minimum, so the drag may go in any direction: from (300, 200) to (250, 260) gives
    // (250, 200) with 50 by 60.
    d->selectionRect = QRect(qMin(d->pressPoint.x(), d->currentPoint.x()),
                             qMin(d->pressPoint.y(), d->currentPoint.y()), qAbs(delta.x()), qAbs(delta.y()));
    update();
}

void HxMainDialog::mouseReleaseEvent(QMouseEvent *event)
{
    Q_D(HxMainDialog);
    // A release needs a left press seen by this dialog, so one left over from an earlier window
    // fixes nothing.
    if (d->shareMode != 1 || d->selected || d->closed || !d->pressed)
        return QDialog::mouseReleaseEvent(event);
    d->fixArea();
}

void HxMainDialog::resizeEvent(QResizeEvent *event)
{
    Q_D(HxMainDialog);
    QDialog::resizeEvent(event);
    // In desktop mode the tool bar keeps its place at the top of the screen.
    if (d->shareMode != 1)
        return;
    d->placeToolBar();
    d->centreClockOn(pos());
}

// Uses the orange pen set by paintEvent and leaves the painter in Source mode, so whatever is
// painted next must set its own mode.
void HxMainDialogPrivate::paintSelection(QPainter &painter)
{
    // Nearly transparent, not clear: the candidate still takes the mouse.
    // Written straight over the dimming; the rectangle lies on whole pixels,
    // so the plain fill gives what the antialiased one would, far cheaper.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(selectionRect, QColor(0, 0, 0, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(selectionRect);
}

void HxMainDialogPrivate::paintFixedArea(QPainter &painter)
{
    // Removes the dimming from the shared area, which would otherwise stay tinted.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(q->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int half = borderWidth / 2;
    // The inset also leaves room for the handles: with a borderWidth of 4 the first one is centred
    // on (2, 2) with radius 2 and just touches the dialog's edge.
    const QRect frame(half, half, q->width() - borderWidth, q->height() - borderWidth);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.setPen(QPen(orange, 1));
    painter.setBrush(orange);
    const QPoint centre = frame.center();
    const QList<QPoint> handles = {frame.topLeft(),     QPoint(centre.x(), frame.top()),
                                   frame.topRight(),    QPoint(frame.right(), centre.y()),
                                   frame.bottomRight(), QPoint(centre.x(), frame.bottom()),
                                   frame.bottomLeft(),  QPoint(frame.left(), centre.y())};
    for (const QPoint &handle : handles)
        painter.drawEllipse(QPointF(handle), half, half);
}

void HxMainDialogPrivate::paintHint(QPainter &painter)
{
    const QColor grey(190, 190, 190, 200);
    const QRect box(QPoint((q->width() - 240) / 2, (q->height() - 70) / 2), QSize(240, 70));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(grey);
    painter.setBrush(grey);
    // Relative radii are percentages of half the side: 4 gives 4.8 pixels across and 1.4 down.
    painter.drawRoundedRect(box, 4, 4, Qt::RelativeSize);
    QFont font(QStringLiteral("Microsoft YaHei"), 23, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, HxMainDialog::tr("set share area"));
}

void HxMainDialog::paintEvent(QPaintEvent *)
{
    Q_D(HxMainDialog);
    QPainter painter(this);
    // The dimming covers every pixel: written straight in (what blending it
    // over the cleared backing store gives, without the per-pixel blend or
    // the antialiased rasteriser), then only its outline is stroked.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), QColor(0, 0, 0, 127));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect());
    painter.setPen(QPen(orange, 2));
    // Comes before the hint, so the hint stays readable on top of a candidate in the middle of the
    // screen.
    if (!d->selectionRect.isEmpty())
        d->paintSelection(painter);
    if (d->selected) {
        d->paintFixedArea(painter);
        return;
    }
    if (d->shareMode == 1) {
        d->paintHint(painter);
        return;
    }
    // Desktop mode takes the dimming away again and keeps only a border. The pen is 2 wide and
    // centred on its line, so an inset of 1 puts the whole stroke inside the dialog.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(1, 1, width() - 2, height() - 2));
}
