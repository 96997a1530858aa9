/*
 * Checks a logging helper from the outside, by running a small child program in a chosen mode and
 * reading what it leaves behind. Each test gets a fresh temporary home, starts the child through
 * run(), then looks at the exit result, the captured stdout and stderr, and the files under the
 * data folder. The tests cover line format, folder layout, hooks, threads, an unusable log folder
 * and crashes by signal. The child must sit beside the test executable and take its data folder
 * from XDG_DATA_HOME, or the folders searched here stay empty.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The defaults stand for a run that did not finish: code -1 matches neither 0 nor a signal number,
// and NormalExit fails the crash tests.
struct ChildRun
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

const QString kChildName = QStringLiteral("hxlogfile_child");
const QRegularExpression
    kLogName(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d\\.\\d{3}\\.utf8\\.log$"));
// A fragment, not a whole pattern: tests put it in through %1, and it ends with the space before
// the tag. It has colons where the file name has underscores.
const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");

// A missing folder gives an empty list, so the caller's size check fails. Subfolders are left out,
// which is why logs/ does not count when the data folder itself is searched.
QStringList filesIn(const QString &folder, const QString &pattern = QStringLiteral("*"))
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// Gives an empty array when the file cannot be opened, so the caller's match fails.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHxLogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void linesGoToConsoleAndFile();
    void moduleNameMakesFolderLevel();
    void variantsThroughHooks();
    void twoRunsTwoFiles();
    void threadsLeaveWholeLines();
    void unwritableFolderKeepsDefaultHandler();
    void crashLeavesDumpAndLines_data();
    void crashLeavesDumpAndLines();

private:
    ChildRun run(const QString &mode, const QString &module = QString());
    QString dataFolder() const { return m_home->path() + QLatin1Char('/') + kChildName; }
    QString logFolder() const { return dataFolder() + QStringLiteral("/logs"); }

    std::unique_ptr<QTemporaryDir> m_home;
};

// Runs before every test function and every data row. Replacing the old QTemporaryDir deletes its
// folder, so file counts start from zero each time.
void TestHxLogFile::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

ChildRun TestHxLogFile::run(const QString &mode, const QString &module)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->path());
    // Set even when empty, so that a value in the tester's own environment cannot reach the child.
    env.insert(QStringLiteral("HX_LOG_MODULE"), module);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kChildName, {mode});
    ChildRun result;
    // Also false when the child could not start. Either way the caller gets the defaults; the
    // second wait collects the killed process before QProcess is destroyed.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return result;
    }
    result.status = child.exitStatus();
    result.code = child.exitCode();
    result.out = child.readAllStandardOutput();
    result.err = child.readAllStandardError();
    return result;
}

void TestHxLogFile::linesGoToConsoleAndFile()
{
    const ChildRun r = run(QStringLiteral("lines"));
    QCOMPARE(r.code, 0);
    const QStringList logs = filesIn(logFolder());
    QCOMPARE(logs.size(), 1);
    QVERIFY2(kLogName.match(logs.first()).hasMatch(), qPrintable(logs.first()));
    const QString path = logFolder() + QLatin1Char('/') + logs.first();
    // The two info lines of a good start go through the handler before ours.
    QVERIFY(r.err.contains("The log file is ready:\n    " + path.toLocal8Bit() + "\n"));

    const QString file = QString::fromUtf8(readAll(path));
    // Without the multiline option ^ and $ hold for the whole text, so an extra line before or
    // after these four fails the match. arg() fills every %1 with the same stamp pattern.
    const QRegularExpression lines(
        QStringLiteral("^%1DBG default: a debug line\n%1INF default: an info line\n"
                       "%1WRN default: a warning line\n%1CRT default: a critical line\n$")
            .arg(kStamp));
    QVERIFY2(lines.match(file).hasMatch(), qPrintable(file));
    const QString out = QString::fromLocal8Bit(r.out);
    const QString err = QString::fromLocal8Bit(r.err);
    // The debug line may be the first thing on stdout, hence (^|\n); the info line must come after
    // a line end.
    QVERIFY(QRegularExpression(QStringLiteral("(^|\n)%1DBG default: a debug line\n").arg(kStamp))
                .match(out)
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("\n%1INF default: an info line\n").arg(kStamp))
                .match(out)
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("%1WRN default: a warning line\n").arg(kStamp))
                .match(err)
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("%1CRT default: a critical line\n").arg(kStamp))
                .match(err)
                .hasMatch());
    // The split must be exclusive: debug and info on stdout, warning and critical on stderr, with
    // no line on both.
    QVERIFY(!out.contains(QLatin1String("warning")) && !out.contains(QLatin1String("critical")));
    QVERIFY(!err.contains(QLatin1String("a debug line")) && !err.contains(QLatin1String("an info line")));
}

void TestHxLogFile::moduleNameMakesFolderLevel()
{
    QCOMPARE(run(QStringLiteral("lines"), QStringLiteral("player")).code, 0);
    QCOMPARE(filesIn(dataFolder() + QStringLiteral("/player/logs")).size(), 1);
    // The module folder sits between the data folder and logs, and the plain logs folder must not
    // be created as well.
    QVERIFY(!QDir(logFolder()).exists());
}

void TestHxLogFile::variantsThroughHooks()
{
    const ChildRun r = run(QStringLiteral("variants"));
    QCOMPARE(r.code, 0);
    const QStringList logs = filesIn(logFolder());
    QCOMPARE(logs.size(), 1);
    const QRegularExpression uuidName(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d\\.\\d{3}\\.\\{[0-9a-f-]{36}\\}\\.utf8\\.log$"));
    QVERIFY2(uuidName.match(logs.first()).hasMatch(), qPrintable(logs.first()));
    // The file carries the hook's text after the plain time, tag and
    // category; the console the message itself.
    const QString file = QString::fromUtf8(readAll(logFolder() + QLatin1Char('/') + logs.first()));
    // The hook reverses the message, so "a debug line" becomes "enil gubed a". There is no $ at
    // the end, so only the first line is checked.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1DBG default: enil gubed a\n").arg(kStamp))
                 .match(file)
                 .hasMatch(),
             qPrintable(file));
    QVERIFY(r.out.contains("DBG default: a debug line\n"));
}

void TestHxLogFile::twoRunsTwoFiles()
{
    QCOMPARE(run(QStringLiteral("lines")).code, 0);
    QCOMPARE(run(QStringLiteral("lines")).code, 0);
    // Both runs share one home, so the second must open a file of its own and leave the first in
    // place.
    QCOMPARE(filesIn(logFolder()).size(), 2);
}

void TestHxLogFile::threadsLeaveWholeLines()
{
    QCOMPARE(run(QStringLiteral("threads")).code, 0);
    const QStringList logs = filesIn(logFolder());
    QCOMPARE(logs.size(), 1);
    const QList<QByteArray> lines = readAll(logFolder() + QLatin1Char('/') + logs.first()).split('\n');
    // split() gives one part more than there are newlines: 80000 finished lines make 80001 parts,
    // the last one empty.
    QCOMPARE(lines.size(), 80001);
    QVERIFY(lines.last().isEmpty());
    const QRegularExpression whole(
        QStringLiteral("^%1DBG default: thread (\\d) line (\\d+) payload-payload-payload-payload$")
            .arg(kStamp));
    // Holds "thread/line" keys, such as "3/17". With 80000 matching lines, 80000 different keys
    // mean that no line was written twice in place of another.
    QSet<QString> seen;
    for (int i = 0; i < 80000; ++i) {
        const QRegularExpressionMatch m = whole.match(QString::fromUtf8(lines.at(i)));
        QVERIFY2(m.hasMatch(), lines.at(i).constData());
        seen.insert(m.captured(1) + QLatin1Char('/') + m.captured(2));
    }
    QCOMPARE(seen.size(), 80000);
}

void TestHxLogFile::unwritableFolderKeepsDefaultHandler()
{
    // A plain file where the folder should be: mkpath and the open fail, for
    // root too.
    QVERIFY(QDir().mkpath(dataFolder()));
    QFile blocker(logFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ChildRun r = run(QStringLiteral("lines"));
    QCOMPARE(r.code, 0);
    // With no file open, the path the child prints must be empty.
    QVERIFY2(r.out.startsWith("path=\n"), r.out.constData());
    QVERIFY(r.err.contains("Failed to open the log file:\n    " + logFolder().toLocal8Bit() + "/"));
    // Qt's own handler: plain messages, all on stderr, no tags.
    QVERIFY(r.err.contains("a debug line\n") && r.err.contains("a warning line\n"));
    QVERIFY(!r.err.contains("DBG ") && !r.out.contains("a debug line"));
    // Only the blocker may be there: the child must not replace it or put a file beside it.
    QCOMPARE(filesIn(dataFolder()), QStringList {QStringLiteral("logs")});
}

// The code column has no 0x, because the dump puts that prefix before it and the log line does
// not. The params column is the text expected in the errPara line.
void TestHxLogFile::crashLeavesDumpAndLines_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("sig");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("params");
    // Windows' own codes for the kinds of crash.
    QTest::newRow("SIGSEGV") << "segv" << SIGSEGV << "c0000005"
                             << "2";
    QTest::newRow("SIGBUS") << "bus" << SIGBUS << "c0000006"
                            << "2";
    QTest::newRow("SIGFPE") << "fpe" << SIGFPE << "c0000094"
                            << "0";
    QTest::newRow("SIGILL") << "ill" << SIGILL << "c000001d"
                            << "0";
    QTest::newRow("SIGABRT") << "abrt" << SIGABRT << "40000015"
                             << "0";
    QTest::newRow("inside a log call") << "inlog" << SIGSEGV << "c0000005"
                                       << "2";
}

void TestHxLogFile::crashLeavesDumpAndLines()
{
    QFETCH(QString, mode);
    QFETCH(int, sig);
    QFETCH(QString, code);
    QFETCH(QString, params);
    const ChildRun r = run(mode);
    QCOMPARE(r.status, QProcess::CrashExit);
    // On Unix QProcess gives the signal number as the exit code of a killed child. The child must
    // therefore still die of the original signal after writing its dump, not exit by itself.
    QCOMPARE(r.code, sig);

    const QStringList dumps = filesIn(dataFolder(), QStringLiteral("*.dmp"));
    QCOMPARE(dumps.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.dmp$"))
                 .match(dumps.first())
                 .hasMatch(),
             qPrintable(dumps.first()));
    const QByteArray dump = readAll(dataFolder() + QLatin1Char('/') + dumps.first());
    QVERIFY2(dump.startsWith("minidump\nsignal " + QByteArray::number(sig) + "\ncode 0x" + code.toLatin1()),
             dump.constData());
    QVERIFY(dump.contains(kChildName.toLatin1()));

    const QStringList logs = filesIn(logFolder());
    QCOMPARE(logs.size(), 1);
    const QString log = QString::fromUtf8(readAll(logFolder() + QLatin1Char('/') + logs.first()));
    // There is no ^, so earlier text may come first, but \n$ makes these four the last lines of
    // the log. The address differs from run to run, so any lower-case hexadecimal number will do.
    const QRegularExpression four(
        QStringLiteral("%1DBG default: errCode:  \"%2\"\n%1DBG default: errAddr:  \"[0-9a-f]+\"\n"
                       "%1DBG default: errFlag:  \"1\"\n%1DBG default: errPara:  \"%3\"\n$")
            .arg(kStamp, code, params));
    QVERIFY2(four.match(log).hasMatch(), qPrintable(log));
    // The line logged before the crash must survive a crash that happens inside a later log call.
    if (mode == QLatin1String("inlog"))
        QVERIFY(log.contains(QLatin1String("DBG default: before\n")));
}

// Makes a QCoreApplication, which applicationDirPath() in run() needs, and asks for no display.
QTEST_GUILESS_MAIN(TestHxLogFile)
#include "tst_hxlogfile.moc"
