// The log capture: lines of every thread are kept and still reach Qt Test,
// and a capture that outlives the Qt Test run (a member of the test object,
// as most tests hold it) leaves no handler of the finished run behind, where
// a library thread's late line would crash the exiting process.
#include <hxtestlogcapture.h>

#include <QCoreApplication>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <thread>

class tst_HxTestLogCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_log = std::make_unique<HxTestLogCapture>(); }
    void linesOfEveryThreadAreKeptAndForwarded();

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
