// The SDK clock across the wrap of its 32-bit millisecond tick. The tick is
// started one second before the wrap through the clock's test hook, which
// must be in place before the first read of the process.
#include "mediasdk.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

class TestMediaSdkClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsCountingAcrossTheWrap();
};

void TestMediaSdkClock::initTestCase()
{
    qputenv("HX_SDK_CLOCK_START_TICK", QByteArray::number(0xFFFFFFFFull - 1000));
}

void TestMediaSdkClock::keepsCountingAcrossTheWrap()
{
    QElapsedTimer elapsed;
    long long first = 0;
    QCOMPARE(HX_GetCurrentTime(first), 0);
    elapsed.start();
    QVERIFY(first >= 0xFFFFFFFFll - 1100 && first <= 0xFFFFFFFFll);

    // Several readers at once: none may ever see the clock step back.
    std::atomic<bool> backwards {false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            long long last = 0;
            while (elapsed.elapsed() < 1500) {
                long long now = 0;
                HX_GetCurrentTime(now);
                if (now < last)
                    backwards = true;
                last = now;
            }
        });
    }
    for (std::thread &reader : readers)
        reader.join();

    long long second = 0;
    HX_GetCurrentTime(second);
    const qint64 wall = elapsed.elapsed();
    QVERIFY(!backwards);
    QVERIFY2(second > 0xFFFFFFFFll, qPrintable(QString::number(second)));
    QVERIFY2(qAbs((second - first) - wall) <= 20,
             qPrintable(QStringLiteral("%1 vs %2").arg(second - first).arg(wall)));
}

QTEST_GUILESS_MAIN(TestMediaSdkClock)
#include "tst_mediasdk_clock.moc"
