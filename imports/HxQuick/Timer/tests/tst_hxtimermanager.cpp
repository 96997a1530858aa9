// The timer's clock on its own: the one-second tick, the countdown to
// "00:00", the stopwatch past the hour, and what start, pause and stop do.
#include <hxtimermanager.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Each test makes its own manager and runs it in real time. The QTRY macros and qWait() keep the
// event loop going, without which no tick would arrive; the timeouts leave slack beyond the ticks
// awaited.
class tst_HxTimerManager : public QObject
{
    Q_OBJECT

private slots:
    void startsStopped();
    void countdownToZero();
    void sameValueTwiceRestarts();
    void stopwatchPastTheHour();
    void pauseStartStop();
    void valueNotMinutesSeconds_data();
    void valueNotMinutesSeconds();
    void countdownFromZeroDoesNotWrap();
    void changeSignalsOnlyOnChange();
};

// All three texts are empty at first: nothing is shown until a start value is written.
void tst_HxTimerManager::startsStopped()
{
    HxTimerManager manager;
    QCOMPARE(manager.playStatus(), HxTimerManager::Stopped);
    QCOMPARE(manager.timerType(), HxTimerManager::Countdown);
    QVERIFY(manager.realTime().isEmpty());
    QVERIFY(manager.countDownValue().isEmpty());
    QVERIFY(manager.timerValue().isEmpty());
}

void tst_HxTimerManager::countdownToZero()
{
    HxTimerManager manager;
    QStringList shown;
    QList<qint64> at;
    QElapsedTimer clock;
    // Records each text as it is signalled, together with its time, so that a skipped or repeated
    // tick shows up in the list.
    connect(&manager, &HxTimerManager::realTimeChanged, [&] {
        shown << manager.realTime();
        // Neighbouring times must lie 900 to 1600 ms apart, which allows for a late timer on a
        // busy machine.
        at << clock.elapsed();
    });
    // Must come before the start value is written, since that write already signals the first text
    // and the handler reads the clock.
    clock.start();
    manager.setCountDownValue(QStringLiteral("00:03"));
    QCOMPARE(manager.playStatus(), HxTimerManager::Playing);
    QCOMPARE(manager.realTime(), QStringLiteral("00:03"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("00:00"), 6000);
    // The start value is signalled too, so three seconds give four texts.
    QCOMPARE(shown, (QStringList {"00:03", "00:02", "00:01", "00:00"}));
    // One tick a second.
    for (int i = 1; i < at.size(); ++i)
        QVERIFY2(at[i] - at[i - 1] >= 900 && at[i] - at[i - 1] <= 1600, qPrintable(QString::number(at[i])));
    // At zero it stays Playing but no longer ticks.
    QTest::qWait(1500);
    QCOMPARE(manager.realTime(), QStringLiteral("00:00"));
    QCOMPARE(manager.playStatus(), HxTimerManager::Playing);
    // Still four after a further second and a half: no tick came after zero.
    QCOMPARE(shown.size(), 4);
}

void tst_HxTimerManager::sameValueTwiceRestarts()
{
    HxTimerManager manager;
    QSignalSpy written(&manager, &HxTimerManager::countDownValueChanged);
    manager.setCountDownValue(QStringLiteral("01:30"));
    // Two ticks down, so that the second write of "01:30" visibly jumps back.
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("01:28"), 4000);
    manager.setCountDownValue(QStringLiteral("01:30"));
    // Both writes signal although the text is the same, unlike setTimerType() and setRealTime(),
    // which stay silent on an equal value.
    QCOMPARE(written.count(), 2);
    QCOMPARE(manager.realTime(), QStringLiteral("01:30"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("01:29"), 2500);
}

void tst_HxTimerManager::stopwatchPastTheHour()
{
    HxTimerManager manager;
    manager.setTimerType(HxTimerManager::Timer);
    QSignalSpy written(&manager, &HxTimerManager::timerValueChanged);
    // Two ticks short of the hour, to watch the text go from "59:59" to "01:00:00" instead of
    // wrapping to "00:00".
    manager.setTimerValue(QStringLiteral("59:58"));
    QCOMPARE(written.count(), 1);
    QCOMPARE(manager.timerValue(), QStringLiteral("59:58"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("59:59"), 2500);
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("01:00:00"), 2500);
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("01:00:01"), 2500);
    QCOMPARE(manager.playStatus(), HxTimerManager::Playing);
}

void tst_HxTimerManager::pauseStartStop()
{
    HxTimerManager manager;
    manager.setCountDownValue(QStringLiteral("10:00"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("09:59"), 2500);
    manager.paused();
    QCOMPARE(manager.playStatus(), HxTimerManager::Paused);
    QTest::qWait(1500);
    // The wait was longer than a tick, so an unchanged text means that the clock really stands
    // still.
    QCOMPARE(manager.realTime(), QStringLiteral("09:59"));
    manager.start();
    QCOMPARE(manager.playStatus(), HxTimerManager::Playing);
    // Resumes from the paused "09:59" and not from the start value "10:00".
    QTRY_COMPARE_WITH_TIMEOUT(manager.realTime(), QStringLiteral("09:58"), 2500);
    manager.stop();
    QCOMPARE(manager.playStatus(), HxTimerManager::Stopped);
    // Stopping keeps what is shown.
    QCOMPARE(manager.realTime(), QStringLiteral("09:58"));
    QTest::qWait(1500);
    QCOMPARE(manager.realTime(), QStringLiteral("09:58"));
}

// Each row breaks "mm:ss" in its own way. "01:02:03" is refused as a start value even though a
// stopwatch shows such texts after an hour.
void tst_HxTimerManager::valueNotMinutesSeconds_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("minutes above 59") << QStringLiteral("75:00");
    QTest::newRow("one digit") << QStringLiteral("2:00");
    QTest::newRow("words") << QStringLiteral("two minutes");
    QTest::newRow("hours") << QStringLiteral("01:02:03");
}

// A text that is not "mm:ss" would count a null time for ever with an empty
// display: the clock stays stopped and says why.
void tst_HxTimerManager::valueNotMinutesSeconds()
{
    QFETCH(QString, value);
    // Both setters must refuse the same texts, each on a fresh manager.
    for (bool countdown : {true, false}) {
        HxTimerManager manager;
        manager.setTimerType(countdown ? HxTimerManager::Countdown : HxTimerManager::Timer);
        QSignalSpy realTime(&manager, &HxTimerManager::realTimeChanged);
        // Has to be set up before the write that causes the warning. The test also fails if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a time of the form mm:ss"));
        if (countdown)
            manager.setCountDownValue(value);
        else
            manager.setTimerValue(value);
        QCOMPARE(manager.playStatus(), HxTimerManager::Stopped);
        // The refused text is still stored and can be read back; only the clock does not start.
        QCOMPARE(countdown ? manager.countDownValue() : manager.timerValue(), value);
        QTest::qWait(1300);
        QCOMPARE(realTime.count(), 0);
        QCOMPARE(manager.playStatus(), HxTimerManager::Stopped);
    }
}

// One second before 00:00 on a clock face is 23:59:59, so counting down from zero must stop at
// once instead of subtracting.
void tst_HxTimerManager::countdownFromZeroDoesNotWrap()
{
    HxTimerManager manager;
    manager.setCountDownValue(QStringLiteral("00:00"));
    QCOMPARE(manager.realTime(), QStringLiteral("00:00"));
    QTest::qWait(1500);
    QCOMPARE(manager.realTime(), QStringLiteral("00:00"));
}

void tst_HxTimerManager::changeSignalsOnlyOnChange()
{
    HxTimerManager manager;
    QSignalSpy status(&manager, &HxTimerManager::playStatusChanged);
    QSignalSpy type(&manager, &HxTimerManager::timerTypeChanged);
    QSignalSpy realTime(&manager, &HxTimerManager::realTimeChanged);
    manager.setPlayStatus(HxTimerManager::Stopped);
    manager.setTimerType(HxTimerManager::Countdown);
    // A null string equals the empty text shown at the start, so this is no change.
    manager.setRealTime(QString());
    QCOMPARE(status.count() + type.count() + realTime.count(), 0);
    manager.setTimerType(HxTimerManager::Timer);
    manager.setTimerType(HxTimerManager::Timer);
    // Sets the shown text without starting the clock: the status has still not been signalled at
    // the end.
    manager.setRealTime(QStringLiteral("03:00"));
    manager.setRealTime(QStringLiteral("03:00"));
    QCOMPARE(type.count(), 1);
    QCOMPARE(realTime.count(), 1);
    // Stopping a stopped clock changes nothing and so signals nothing.
    manager.stop();
    QCOMPARE(status.count(), 0);
}

// No window is involved; a core application is enough to run the event loop.
QTEST_GUILESS_MAIN(tst_HxTimerManager)
#include "tst_hxtimermanager.moc"
