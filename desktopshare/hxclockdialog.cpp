/*
 * Draws a translucent disc with a number that a one-second timer counts down. startClock sets 3
 * and starts the timer, and slotTimeout lowers the number and repaints until it reaches 0, about
 * three seconds later. Then the dialog closes and signalClockFinished goes out.
 */
#include "hxclockdialog.h"

#include <QPainter>
#include <QTimer>

class HxClockDialogPrivate
{
public:
    HxClockDialog *q;
    QTimer *timer;
    int count = 3;
};

HxClockDialog::HxClockDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
    , d_ptr(new HxClockDialogPrivate {this, new QTimer(this)})
{
    Q_D(HxClockDialog);
    setObjectName(QStringLiteral("clockDialog"));
    setFixedSize(260, 260);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    d->timer->setInterval(1000);
    connect(d->timer, &QTimer::timeout, this, &HxClockDialog::slotTimeout);
}

HxClockDialog::~HxClockDialog() = default;

void HxClockDialog::startClock()
{
    Q_D(HxClockDialog);
    // A start during a running countdown is ignored, so the number does not jump back to 3.
    if (d->timer->isActive())
        return;
    d->count = 3;
    d->timer->start();
    update();
}

void HxClockDialog::stopClock()
{
    d_func()->timer->stop();
}

int HxClockDialog::count() const
{
    return d_func()->count;
}

void HxClockDialog::slotTimeout()
{
    Q_D(HxClockDialog);
    --d->count;
    update();
    if (d->count > 0)
        return;
    // Timer and dialog are finished before the signal goes out, so a receiver may call startClock
    // again and get a full countdown.
    d->timer->stop();
    close();
    Q_EMIT signalClockFinished();
}

void HxClockDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor shade(0, 0, 0, 127);
    painter.setPen(QPen(shade, 1));
    painter.setBrush(shade);
    painter.drawEllipse(rect());
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(100);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(d_func()->count));
}
