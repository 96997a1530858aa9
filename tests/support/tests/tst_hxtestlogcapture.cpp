// The log capture: lines of every thread are kept and still reach Qt Test,
// on the test's own thread only, and a capture that outlives the Qt Test run
// (a member of the test object, as most tests hold it) leaves no handler of
// the finished run behind, where a library thread's late line would crash the
// exiting process.
#include <hxtestlogcapture.h>

#include <QCoreApplication>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Between the capture and Qt Test: counts the lines handed on, and those
// handed on from a thread other than the test's.
QtMessageHandler belowProbe = nullptr;
std::thread::id testThread;
std::atomic<int> handedOn {0};
std::atomic<int> handedOnElsewhere {0};

void probe(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    ++handedOn;
    if (std::this_thread::get_id() != testThread)
        ++handedOnElsewhere;
    if (belowProbe)
        belowProbe(type, context, message);
}

} // namespace

class tst_HxTestLogCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testThread = std::this_thread::get_id();
        belowProbe = qInstallMessageHandler(probe);
        m_log = std::make_unique<HxTestLogCapture>();
    }
    void linesOfEveryThreadAreKeptAndForwarded();
    void linesOfOtherThreadsReachQtTestOnTheTestThread();

private:
    // Made in initTestCase and gone with the test object, after qExec().
    std::unique_ptr<HxTestLogCapture> m_log;
};

void tst_HxTestLogCapture::linesOfEveryThreadAreKeptAndForwarded()
{
    m_log->clear();
    // Qt Test sees the lines: an expected one that never came fails the test.
    QTest::ignoreMessage(QtInfoMsg, "from the test thread");
    qInfo("from the test thread");
    std::thread([] { qWarning("from another thread"); }).join();
    QCOMPARE(m_log->lines(),
             QStringList({QStringLiteral("I default from the test thread"),
                          QStringLiteral("W default from another thread")}));
    // The other thread's line reaches Qt Test too, once the test's thread
    // runs its events; an ignore of it holds then.
    QTest::ignoreMessage(QtWarningMsg, "ignored, from another thread");
    std::thread([] { qWarning("ignored, from another thread"); }).join();
    QCOMPARE(m_log->count(QStringLiteral("ignored, from another thread")), 1);
    QCoreApplication::processEvents();
}

// Qt Test's loggers are the test thread's alone: its ignore list and the
// name of the running test change under a line handed on from elsewhere (a
// library's own thread logging while the test moves on), which crashes.
// Lines of a second thread while the test's thread logs and ignores, many
// times: all are kept, in each thread's order, and each is handed on from
// the test's thread.
void tst_HxTestLogCapture::linesOfOtherThreadsReachQtTestOnTheTestThread()
{
    constexpr int Rounds = 2000;
    m_log->clear();
    handedOn = 0;
    handedOnElsewhere = 0;
    std::atomic<bool> go {false};
    std::thread other([&go] {
        while (!go) { }
        for (int i = 0; i < Rounds; ++i)
            qInfo("tick %d from another thread", i);
    });
    go = true;
    for (int i = 0; i < Rounds; ++i) {
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^tick \\d+ from ")));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^tick \\d+ from ")));
        qInfo("tick %d from the test thread", i);
    }
    other.join();
    QTRY_COMPARE(handedOn.load(), 2 * Rounds);
    QCOMPARE(handedOnElsewhere.load(), 0);
    const QStringList lines = m_log->lines();
    QCOMPARE(lines.size(), 2 * Rounds);
    for (const char *from : {"the test thread", "another thread"}) {
        const QStringList own = lines.filter(QLatin1String(from));
        QCOMPARE(own.size(), Rounds);
        for (int i = 0; i < Rounds; ++i)
            QCOMPARE(own[i], QStringLiteral("I default tick %1 from %2").arg(i).arg(QLatin1String(from)));
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        tst_HxTestLogCapture test;
        status = QTest::qExec(&test, argc, argv);
    }
    // Qt Test's loggers are gone: a late line (a library thread's) reaches
    // Qt's own output, and that is the handler in place, not Qt Test's.
    std::thread([] { qInfo("a line from another thread after the run"); }).join();
    const QtMessageHandler left = qInstallMessageHandler(nullptr);
    const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr); // none set: Qt's default comes back
    if (left != qtDefault) {
        std::fprintf(stderr, "FAIL: a message handler of the finished test run is still installed\n");
        return 1;
    }
    return status;
}

#include "tst_hxtestlogcapture.moc"
