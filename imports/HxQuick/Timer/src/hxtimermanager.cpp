/*
 * Counts down or up in steps of one second and publishes the time as text for display. Setting
 * either start value parses it and restarts the single-shot or repeating tick shared by both
 * directions; each timeout then moves the current time by one second and sends the new text
 * through setRealTime(). The timer type alone decides the direction, and it is read at each tick.
 */
#include "hxtimermanager.h"

#include <QLoggingCategory>
#include <QTime>
#include <QTimer>

Q_LOGGING_CATEGORY(lcTimerManager, "Hx.TimerManager")

class HxTimerManagerPrivate
{
public:
    explicit HxTimerManagerPrivate(HxTimerManager *q)
        : q_ptr(q)
    {
    }

    // Starts counting from `value`; false (and nothing started) when it is
    // not "mm:ss": a null time would tick for ever with nothing to show.
    bool restartFrom(const QString &value);
    // One second down, ending at "00:00", where the tick is stopped.
    void tickCountdown();
    void tickStopwatch();

    Q_DECLARE_PUBLIC(HxTimerManager)
    HxTimerManager *const q_ptr;
    QTimer tick;
    HxTimerManager::PlayStatus playStatus = HxTimerManager::Stopped;
    HxTimerManager::TimerType timerType = HxTimerManager::Countdown;
    QString countDownValue;
    QString timerValue;
    QString realTime;
    // The time the ticks move on from. Both start values write to it, so the one set last counts.
    QTime current;
};

bool HxTimerManagerPrivate::restartFrom(const QString &value)
{
    Q_Q(HxTimerManager);
    // Minutes and seconds each go up to 59, so "59:59" is the longest start and "75:00" is
    // refused.
    const QTime time = QTime::fromString(value, QStringLiteral("mm:ss"));
    if (!time.isValid()) {
        qCWarning(lcTimerManager) << "not a time of the form mm:ss, the timer stays stopped:" << value;
        // Also ends a count that was already running; the time shown last stays.
        q->stop();
        return false;
    }
    current = time;
    // start() begins a new interval even while running, so the first step comes a full second
    // later.
    tick.start();
    q->setPlayStatus(HxTimerManager::Playing);
    q->setRealTime(value);
    return true;
}

void HxTimerManagerPrivate::tickCountdown()
{
    Q_Q(HxTimerManager);
    // A countdown written as "00:00" has nothing left to count: going on
    // would wrap round to "59:59".
    if (current != QTime(0, 0))
        current = current.addSecs(-1);
    // From "00:01" the step above gives "00:00", which is still published before the tick stops.
    const QString text = current.toString(QStringLiteral("mm:ss"));
    q->setRealTime(text);
    if (text != QLatin1String("00:00")) {
        tick.start();
        q->setPlayStatus(HxTimerManager::Playing);
    } else {
        tick.stop();
    }
}

void HxTimerManagerPrivate::tickStopwatch()
{
    Q_Q(HxTimerManager);
    current = current.addSecs(1);
    QString text = current.toString(QStringLiteral("hh:mm:ss"));
    // The hour appears only once there is one: "00:59:59" is shown as "59:59", the next second as
    // "01:00:00".
    if (text.startsWith(QLatin1String("00:")))
        text = text.right(5);
    q->setRealTime(text);
    tick.start();
    q->setPlayStatus(HxTimerManager::Playing);
}

HxTimerManager::HxTimerManager(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTimerManagerPrivate(this))
{
    Q_D(HxTimerManager);
    // Must stay at one second, since each tick moves the time by exactly that much.
    d->tick.setInterval(1000);
    connect(&d->tick, &QTimer::timeout, this, &HxTimerManager::onTimeout);
}

HxTimerManager::~HxTimerManager() = default;

HxTimerManager::PlayStatus HxTimerManager::playStatus() const
{
    return d_func()->playStatus;
}

void HxTimerManager::setPlayStatus(PlayStatus status)
{
    Q_D(HxTimerManager);
    if (d->playStatus == status)
        return;
    d->playStatus = status;
    Q_EMIT playStatusChanged();
}

HxTimerManager::TimerType HxTimerManager::timerType() const
{
    return d_func()->timerType;
}

void HxTimerManager::setTimerType(TimerType type)
{
    Q_D(HxTimerManager);
    if (d->timerType == type)
        return;
    d->timerType = type;
    Q_EMIT timerTypeChanged();
}

QString HxTimerManager::countDownValue() const
{
    return d_func()->countDownValue;
}

// There is no check for an equal value: setting the same one again restarts the count. The value
// is stored and the signal sent even when restartFrom() refuses it. The timer type is left alone
// and has to be set separately.
void HxTimerManager::setCountDownValue(const QString &value)
{
    Q_D(HxTimerManager);
    d->countDownValue = value;
    d->restartFrom(value);
    Q_EMIT countDownValueChanged();
}

QString HxTimerManager::timerValue() const
{
    return d_func()->timerValue;
}

void HxTimerManager::setTimerValue(const QString &value)
{
    Q_D(HxTimerManager);
    d->timerValue = value;
    d->restartFrom(value);
    Q_EMIT timerValueChanged();
}

QString HxTimerManager::realTime() const
{
    return d_func()->realTime;
}

// The signal is sent only when the text changes, so bindings are not run again for nothing.
void HxTimerManager::setRealTime(const QString &value)
{
    Q_D(HxTimerManager);
    if (d->realTime == value)
        return;
    d->realTime = value;
    Q_EMIT realTimeChanged();
}

// Goes on from the current time, also after stop(), which does not reset it; only setting a start
// value does.
void HxTimerManager::start()
{
    Q_D(HxTimerManager);
    d->tick.start();
    setPlayStatus(Playing);
}

void HxTimerManager::paused()
{
    Q_D(HxTimerManager);
    d->tick.stop();
    setPlayStatus(Paused);
}

// Differs from paused() only in the status it reports.
void HxTimerManager::stop()
{
    Q_D(HxTimerManager);
    d->tick.stop();
    setPlayStatus(Stopped);
}

void HxTimerManager::onTimeout()
{
    Q_D(HxTimerManager);
    if (d->timerType == Countdown)
        d->tickCountdown();
    else
        d->tickStopwatch();
}
