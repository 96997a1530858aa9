// The process snapshot and termination, against real processes of this user:
// copies of a small waiting program under names and folders of the test's
// choosing.
#include "hxprocesslist.h"

#include "hxcompatibilityassistant.h"
#include "hxtestprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Gives a process an executable path of the test's choosing. Waiting for "ready" matters for the
// stubborn copy: a SIGTERM sent before it ignores that signal would end it after all.
bool startCopy(HxTestProcess &process, const QString &path, const QStringList &arguments = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite, so a file left at this path would make it fail.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(HX_LINGER), path))
        return false;
    return process.startAndWait(path, arguments)
        && QTest::qWaitFor([&] { return process.output().contains("ready"); }, 5000);
}

// Empty both for a pid that is not in the snapshot and for one whose link could not be read.
QString executableOfPid(qint64 pid)
{
    for (const HxProcessList::Process &process : HxProcessList::currentUserProcesses()) {
        if (process.pid == pid)
            return process.executable;
    }
    return QString();
}

} // namespace

// The copies of all tests lie below the one temporary folder, in subfolders of their own, so that
// equal program names do not collide.
class tst_HxProcessList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesCompareWithoutCaseAndExeSuffix_data();
    void namesCompareWithoutCaseAndExeSuffix();
    void listsOwnProcessesWithTheirExecutable();
    void terminateEndsPoliteAndStubbornOnes();
    void compatibilityListIsNotWritten();

private:
    QTemporaryDir m_dir;
};

void tst_HxProcessList::namesCompareWithoutCaseAndExeSuffix_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("same");
    QTest::newRow("plain") << "/opt/a/Windows/MivonStudyDesk"
                           << "MivonStudyDesk" << true;
    QTest::newRow("case") << "/opt/a/mivonstudydesk"
                          << "MivonStudyDesk" << true;
    QTest::newRow("exe in name") << "/opt/a/MivonStudyDesk"
                                 << "MivonStudyDesk.exe" << true;
    // The suffix is dropped on either side and in any case.
    QTest::newRow("exe in file") << "/opt/a/MivonStudyDesk.EXE"
                                 << "MivonStudyDesk" << true;
    // Names have to match in full; a common beginning is not enough.
    QTest::newRow("prefix only") << "/opt/a/MivonStudyDesk2"
                                 << "MivonStudyDesk" << false;
    // Only the file name counts, not the folders above it.
    QTest::newRow("folder of that name") << "/opt/MivonStudyDesk/other"
                                         << "MivonStudyDesk" << false;
    QTest::newRow("empty name") << "/opt/a/x"
                                << "" << false;
    // An empty path is what the snapshot holds for a process whose link it could not read.
    QTest::newRow("unreadable link") << ""
                                     << "MivonStudyDesk" << false;
}

void tst_HxProcessList::namesCompareWithoutCaseAndExeSuffix()
{
    QFETCH(QString, executable);
    QFETCH(QString, name);
    QFETCH(bool, same);
    QCOMPARE(HxProcessList::sameExecutableName(executable, name), same);
}

void tst_HxProcessList::listsOwnProcessesWithTheirExecutable()
{
    HxTestProcess app;
    const QString path = m_dir.filePath(QStringLiteral("one folder/MivonStudyDesk"));
    QVERIFY(startCopy(app, path));
    QCOMPARE(executableOfPid(app.processId()), path);
    // The snapshot leaves out the calling process, so the test cannot find itself.
    QVERIFY(executableOfPid(QCoreApplication::applicationPid()).isEmpty());

    // A file removed while it runs still names the program it was.
    QVERIFY(QFile::remove(path));
    // The link now ends in " (deleted)", which the snapshot must strip to give the old path.
    QCOMPARE(executableOfPid(app.processId()), path);
    app.killNow();
}

void tst_HxProcessList::terminateEndsPoliteAndStubbornOnes()
{
    HxTestProcess polite;
    HxTestProcess stubborn;
    QVERIFY(startCopy(polite, m_dir.filePath(QStringLiteral("a/MivonStudyDesk"))));
    QVERIFY(startCopy(stubborn, m_dir.filePath(QStringLiteral("b/MivonStudyDesk")),
                      {QStringLiteral("--ignore-term")}));
    // Both are ended by the signals under test, not by the test's own.
    polite.expectCrash();
    stubborn.expectCrash();

    QElapsedTimer clock;
    clock.start();
    // The polite copy ends at once, but the stubborn one keeps the wait going for all 700 ms and
    // is then killed. QProcess may not have collected the children yet, so they can still be
    // zombies, which have to count as ended.
    const QList<bool> ended = HxProcessList::terminate({polite.processId(), stubborn.processId()}, 700);
    QCOMPARE(ended, (QList<bool> {true, true}));
    QVERIFY(clock.elapsed() >= 700); // the stubborn one was given its grace time

    // Lets QProcess collect the child, which the checks of exit status and code depend on.
    QVERIFY(polite.waitForFinished(5000));
    QVERIFY(stubborn.waitForFinished(5000));
    QCOMPARE(polite.exitStatus(), QProcess::CrashExit);
    // For a child ended by a signal, QProcess on Unix gives the signal number as the exit code.
    // This shows that SIGTERM was enough here, while the other copy needed SIGKILL.
    QCOMPARE(polite.exitCode(), SIGTERM);
    QCOMPARE(stubborn.exitCode(), SIGKILL);
    // Once the child is finished, processId() is 0, so the remembered pid is asked for instead.
    QVERIFY(HxProcessList::hasEnded(polite.lastProcessId()));
}

void tst_HxProcessList::compatibilityListIsNotWritten()
{
    QVERIFY(!RegWritePca());
}

QTEST_GUILESS_MAIN(tst_HxProcessList)
#include "tst_hxprocesslist.moc"
