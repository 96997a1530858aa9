#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxTimerManagerPrivate;

// The classroom timer's clock, one per QML engine: a countdown or a
// stopwatch that advances once a second and exposes the text to show
// (`realTime`). Writing a start value starts it; start(), paused() and
// stop() steer it afterwards.
class HxTimerManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PlayStatus playStatus READ playStatus WRITE setPlayStatus NOTIFY playStatusChanged)
    Q_PROPERTY(TimerType timerType READ timerType WRITE setTimerType NOTIFY timerTypeChanged)
    Q_PROPERTY(
        QString countDownValue READ countDownValue WRITE setCountDownValue NOTIFY countDownValueChanged)
    Q_PROPERTY(QString timerValue READ timerValue WRITE setTimerValue NOTIFY timerValueChanged)
    Q_PROPERTY(QString realTime READ realTime WRITE setRealTime NOTIFY realTimeChanged)

public:
    enum PlayStatus { Stopped = 0, Playing = 1, Paused = 2 };
    Q_ENUM(PlayStatus)
    enum TimerType { Countdown = 0, Timer = 1 };
    Q_ENUM(TimerType)

    explicit HxTimerManager(QObject *parent = nullptr);
    ~HxTimerManager() override;

    PlayStatus playStatus() const;
    void setPlayStatus(PlayStatus status);
    TimerType timerType() const;
    void setTimerType(TimerType type);
    QString countDownValue() const;
    // "mm:ss"; restarts the countdown from it, even when it is the same text.
    void setCountDownValue(const QString &value);
    QString timerValue() const;
    // "mm:ss"; restarts the stopwatch from it, even when it is the same text.
    void setTimerValue(const QString &value);
    QString realTime() const;
    void setRealTime(const QString &value);

    Q_INVOKABLE void start();
    Q_INVOKABLE void paused();
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void playStatusChanged();
    void timerTypeChanged();
    void countDownValueChanged();
    void timerValueChanged();
    void realTimeChanged();

public Q_SLOTS:
    void onTimeout();

private:
    Q_DECLARE_PRIVATE(HxTimerManager)
    QScopedPointer<HxTimerManagerPrivate> d_ptr;
};
