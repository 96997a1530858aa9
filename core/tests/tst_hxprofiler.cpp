/*
 * Checks that HxProfiler::mark prints a debug line only while the Hx.Profiler category is enabled,
 * that unlogged marks still count, and that a printed time runs on from the last printed mark.
 * Both tests send Qt's messages through capture into the shared captured list, so they install the
 * handler before using the profiler and restore the previous one before checking. init empties
 * that list and turns the category off before each test.
 */
#include <hxprofiler.h>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList captured;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // qstrcmp copes with a null category, so a message without one is dropped here.
    if (type == QtDebugMsg && qstrcmp(context.category, "Hx.Profiler") == 0)
        captured << message;
}

} // namespace

class tst_HxProfiler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        captured.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("Hx.Profiler.debug=false"));
    }
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }
    void silentWhileDisabled();
    void marksCountAndTime();
};

void tst_HxProfiler::silentWhileDisabled()
{
    QtMessageHandler previous = qInstallMessageHandler(capture);
    HxProfiler profiler;
    profiler.mark("quiet");
    qInstallMessageHandler(previous);
    QVERIFY(captured.isEmpty());
}

void tst_HxProfiler::marksCountAndTime()
{
    QtMessageHandler previous = qInstallMessageHandler(capture);
    HxProfiler profiler;
    profiler.mark("unseen"); // counted, not logged, timer untouched

    QElapsedTimer waited;
    waited.start();
    // Looping on the measured time makes 30 ms a lower bound, however long each qWait takes.
    while (waited.elapsed() < 30)
        QTest::qWait(5);

    QLoggingCategory::setFilterRules(QStringLiteral("Hx.Profiler.debug=true"));
    profiler.mark("decode");
    profiler.mark("scale");
    qInstallMessageHandler(previous);

    QCOMPARE(captured.size(), 2);
    const QRegularExpression line(QStringLiteral("^(\\w+) # (\\d+) : (\\d+)$"));
    const QRegularExpressionMatch first = line.match(captured.at(0));
    QVERIFY2(first.hasMatch(), qPrintable(captured.at(0)));
    QCOMPARE(first.captured(1), QStringLiteral("decode"));
    QCOMPARE(first.captured(2), QStringLiteral("1"));
    QVERIFY(first.captured(3).toInt() >= 30); // covers the unlogged mark's time too
    const QRegularExpressionMatch second = line.match(captured.at(1));
    QVERIFY2(second.hasMatch(), qPrintable(captured.at(1)));
    QCOMPARE(second.captured(1), QStringLiteral("scale"));
    QCOMPARE(second.captured(2), QStringLiteral("2"));
    // Printing decode restarted the timer; without that, scale would show at least 30 as well.
    QVERIFY(second.captured(3).toInt() < 30);
}

QTEST_GUILESS_MAIN(tst_HxProfiler)
#include "tst_hxprofiler.moc"
