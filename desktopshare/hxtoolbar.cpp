/*
 * Draws and runs a floating control bar that is a child of the area it serves. A start click swaps
 * the cancel and start buttons for the stop button and emits a signal; the clock in the label runs
 * only once beginSharing is called. Two one-second timers write that label, one with the sharing
 * time and one with the outage message, and setNetworkStatus switches between them. A drag on the
 * bar moves the area first and then puts the bar back beside it.
 */
#include "hxtoolbar.h"

#include "hxdesktopmetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

const char cancelStyle[] = "QPushButton{outline:none;font-size:16px;color:#0d152d;background:white;"
                           "border:1px solid #e6e6e6;border-radius:4px;}"
                           "QPushButton:hover{background:rgb(245,245,245);}"
                           "QPushButton:pressed{background:rgb(235,235,235);}";
const char confirmStyle[] = "QPushButton{outline:none;font-size:16px;color:white;background:rgb(255,137,95);"
                            "border:none;border-radius:4px;}"
                            "QPushButton:hover{background:rgb(232,125,86);}"
                            "QPushButton:pressed{background:rgb(210,110,80);}";
const char disabledStyle[] = "QPushButton:disabled{background:rgb(190,190,190);}";

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool isRightAligned(const QString &code)
{
    return code == QLatin1String("BottomRight") || code == QLatin1String("TopRight")
        || code == QLatin1String("TopRightIn");
}

// The codes ending in "In" start with "Top" as well but put the bar inside the area, so they do
// not count as above.
bool isAbove(const QString &code)
{
    return code == QLatin1String("TopRight") || code == QLatin1String("TopLeft");
}

} // namespace

class HxToolBarPrivate
{
public:
    QPoint clampedAreaPosition(const QPoint &mouse) const;
    void placeBesideArea();

    // The constructor fills q, area and desktopRect by position, so these three must stay first
    // and in this order.
    HxToolBar *q;
    QWidget *area;
    QRect desktopRect;
    bool pressed = false;
    QPoint pressOffset;
    QString position = QStringLiteral("BottomRight");
    int toolBarGap = 8;
    QTimer *shareTimer;
    QTimer *networkTimer;
    // Stands still while shareTimer is stopped, so time without network is not counted.
    int elapsedSeconds = 0;
    int dotCount = 1;
    bool sharingStarted = false;
    bool networkUp = true;
};

// The last mouse position of a toolbar drag, shared by the process.
static QPoint lastDragPoint;

QPoint HxToolBarPrivate::clampedAreaPosition(const QPoint &mouse) const
{
    // The desktop size is divided by the ratio to compare with widget sizes: a width of 3840 at
    // ratio 2 gives 1920.
    const int ratio = HxDesktopMetrics::ratio();
    const int sw = desktopRect.width() / ratio;
    const int sh = desktopRect.height() / ratio;
    const QPoint topLeft = HxDesktopMetrics::windowTopLeft(area);
    const bool right = isRightAligned(position);
    const bool above = isAbove(position);
    // The area and the toolbar together.
    const int w = qMax(area->width(), q->width());
    const int h
        = position.endsWith(QLatin1String("In")) ? area->height() : area->height() + q->height() + toolBarGap;
    const int left = right ? topLeft.x() + area->width() - w : topLeft.x();
    const int top = above ? topLeft.y() - toolBarGap - q->height() : topLeft.y();

    QPoint target = mouse - pressOffset;
    // The pair is held at an edge only while the mouse goes towards it or stands still, so a move
    // back frees it. The result is a position for the area, not the pair: with an area 300 wide
    // and the bar right-aligned, w is 406 and the area stops at x = 106, where the bar begins at
    // 0.
    if (left + w >= sw && mouse.x() >= lastDragPoint.x())
        target.setX(right ? sw - area->width() : sw - w);
    else if (left <= 0 && mouse.x() <= lastDragPoint.x())
        target.setX(right ? w - area->width() : 0);
    if (top + h >= sh && mouse.y() >= lastDragPoint.y())
        target.setY(above ? sh - area->height() : sh - h);
    else if (top <= 0 && mouse.y() <= lastDragPoint.y())
        target.setY(above ? h - area->height() : 0);
    return target;
}

void HxToolBarPrivate::placeBesideArea()
{
    const QPoint topLeft = HxDesktopMetrics::windowTopLeft(area);
    const int x = isRightAligned(position) ? topLeft.x() + area->width() - q->width() : topLeft.x();
    // This first value serves the inside codes. For an area at (100, 100) of 600 x 400,
    // BottomRight gives (294, 508), TopRight (294, 36) and TopRightIn (294, 108).
    int y = topLeft.y() + toolBarGap;
    if (position.startsWith(QLatin1String("Bottom")))
        y = topLeft.y() + area->height() + toolBarGap;
    else if (isAbove(position))
        y = topLeft.y() - toolBarGap - q->height();
    q->move(x, y);
}

HxToolBar::HxToolBar(QWidget *area)
    : QDialog(area, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , d_ptr(new HxToolBarPrivate {this, area, HxDesktopMetrics::desktopRect()})
{
    Q_D(HxToolBar);
    setObjectName(QStringLiteral("toolBar"));
    setFixedSize(406, 56);
    // Leaves the corners outside the rounded rectangle of paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(QFont(QStringLiteral("Microsoft YaHei")));
    d->shareTimer = new QTimer(this);
    d->shareTimer->setInterval(1000);
    connect(d->shareTimer, &QTimer::timeout, this, &HxToolBar::slotTimeout);
    d->networkTimer = new QTimer(this);
    d->networkTimer->setInterval(1000);
    connect(d->networkTimer, &QTimer::timeout, this, &HxToolBar::slotNetworkStatusTimeout);
    setUpWidgets();
}

HxToolBar::~HxToolBar() = default;

void HxToolBar::setUpWidgets()
{
    cancelButton = new QPushButton(tr("cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFocusPolicy(Qt::NoFocus);
    cancelButton->setFixedSize(56, 36);
    cancelButton->setStyleSheet(QLatin1String(cancelStyle));
    connect(cancelButton, &QPushButton::clicked, this, &HxToolBar::signalCancel);

    startButton = new QPushButton(tr("start share"), this);
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setFocus();
    startButton->setFixedSize(84, 36);
    startButton->setStyleSheet(QLatin1String(confirmStyle) + QLatin1String(disabledStyle));
    connect(startButton, &QPushButton::clicked, this, &HxToolBar::onStartClicked);

    stopButton = new QPushButton(tr("stop share"), this);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    stopButton->hide();
    stopButton->setFixedSize(84, 36);
    stopButton->setStyleSheet(QLatin1String(confirmStyle));
    connect(stopButton, &QPushButton::clicked, this, &HxToolBar::signalStopShare);

    warningLabel = new QLabel(this);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->hide();
    warningLabel->setFixedWidth(24);
    // Presses on the label fall through to the bar, so it can be dragged there too.
    warningLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    warningLabel->setPixmap(QPixmap(QStringLiteral(":/HxQuick/DesktopShare/1.0/icons/warning.png")));

    textLabel = new QLabel(tr("please confirm the area,then you can start"), this);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    textLabel->setStyleSheet(QStringLiteral("font-size:16px;color:#0d152d;"));
    // The label shows plain messages and the HTML of slotTimeout in turn, so the format is
    // detected for each text.
    textLabel->setTextFormat(Qt::AutoText);

    auto *row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->setContentsMargins(20, 10, 10, 10);
    for (QWidget *widget : {static_cast<QWidget *>(warningLabel), static_cast<QWidget *>(textLabel),
                            static_cast<QWidget *>(cancelButton), static_cast<QWidget *>(startButton),
                            static_cast<QWidget *>(stopButton)})
        row->addWidget(widget);
}

void HxToolBar::onStartClicked()
{
    cancelButton->hide();
    startButton->hide();
    stopButton->show();
    textLabel->setText(tr("prepare to share"));
    Q_EMIT signalStartShare();
}

void HxToolBar::setPosition(const QString &code)
{
    Q_D(HxToolBar);
    d->position = code;
    // "TopFixed" skips the confirm step: the bar goes straight to the look it has after a start
    // click, without emitting signalStartShare. Other codes are only stored here; the bar does not
    // move yet.
    if (code != QLatin1String("TopFixed"))
        return;
    textLabel->setText(tr("prepare to share"));
    cancelButton->hide();
    startButton->hide();
    stopButton->show();
}

QString HxToolBar::position() const
{
    return d_func()->position;
}

void HxToolBar::beginSharing()
{
    Q_D(HxToolBar);
    // Without network only the flag is set, and setNetworkStatus(true) starts the clock later. The
    // direct call shows 00:00:00 at once instead of a second late, and the check for a running
    // timer keeps a repeated call from adding a tick.
    if (d->networkUp && !d->shareTimer->isActive()) {
        slotTimeout();
        d->shareTimer->start();
    }
    d->sharingStarted = true;
}

void HxToolBar::stopSharing()
{
    Q_D(HxToolBar);
    d->shareTimer->stop();
    d->sharingStarted = false;
}

void HxToolBar::slotTimeout()
{
    Q_D(HxToolBar);
    const int s = d->elapsedSeconds;
    // 3725 seconds give 01:02:05: 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5.
    const QString clock = twoDigits((s / 3600) % 60) + QLatin1Char(':') + twoDigits((s / 60) % 60)
        + QLatin1Char(':') + twoDigits(s % 60);
    textLabel->setText(tr("sharing") + QStringLiteral("&nbsp;&nbsp;&nbsp;<span style=\" color:#ff895f;\">")
                       + clock + QStringLiteral("</span>"));
    ++d->elapsedSeconds;
}

void HxToolBar::slotNetworkStatusTimeout()
{
    Q_D(HxToolBar);
    // Counting from 1 the steps are 1, 2, 0, which show one, two and three dots and then start
    // over.
    const int step = d->dotCount % 3;
    const QString dots = d->dotCount == 0 || step == 1 ? QStringLiteral(".")
        : step == 2                                    ? QStringLiteral("..")
                                                       : QStringLiteral("...");
    textLabel->setText(tr("network is disconnected,reconnecting now") + dots);
    ++d->dotCount;
}

void HxToolBar::setNetworkStatus(bool status)
{
    Q_D(HxToolBar);
    d->networkUp = status;
    warningLabel->setVisible(!status);
    startButton->setEnabled(status);
    if (!status) {
        // A repeated report of the same outage leaves the running timer and the dot count alone.
        if (!d->networkTimer->isActive()) {
            d->dotCount = 1;
            d->networkTimer->start();
        }
        textLabel->setText(tr("network is disconnected,reconnecting now"));
        // sharingStarted stays set, so the clock can go on from where it stood when the network
        // returns.
        d->shareTimer->stop();
        return;
    }
    d->networkTimer->stop();
    // The buttons' own state, not the bar's: the bar may not be shown yet.
    if (!cancelButton->isHidden()) {
        textLabel->setText(tr("please confirm the area,then you can start"));
    } else if (d->sharingStarted && !d->shareTimer->isActive()) {
        slotTimeout();
        d->shareTimer->start();
    }
}

void HxToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(QStringLiteral("#e6e6e6")), 2));
    painter.setBrush(Qt::white);
    // The pen is 2 wide and centred on the outline, so the inset of 1 keeps it whole inside the
    // bar. The radii are percentages of half the width and height, about 8 and 4 pixels here.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 16, Qt::RelativeSize);
}

void HxToolBar::mousePressEvent(QMouseEvent *event)
{
    Q_D(HxToolBar);
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    d->pressed = true;
    d->pressOffset = event->globalPos() - d->area->pos();
}

void HxToolBar::mouseMoveEvent(QMouseEvent *event)
{
    Q_D(HxToolBar);
    if (!d->pressed || d->position == QLatin1String("TopFixed"))
        return QDialog::mouseMoveEvent(event);
    const QPoint mouse = event->globalPos();
    d->area->move(d->clampedAreaPosition(mouse));
    // The offset is taken anew after each move. While the area is held at an edge the mouse runs
    // on alone, and with the old offset the area would not follow it back at once.
    d->pressOffset = mouse - HxDesktopMetrics::windowTopLeft(d->area);
    // Updated only after the clamping, which compares the mouse with the previous point.
    lastDragPoint = mouse;
    d->placeBesideArea();
    Q_EMIT signalPositionChanged(d->area->pos());
}

void HxToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    d_func()->pressed = false;
    QDialog::mouseReleaseEvent(event);
}
