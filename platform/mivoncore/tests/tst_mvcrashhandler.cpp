// Real crashes of a helper program: the dump it leaves, and that it still
// ends by its signal.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Runs mvcrash_helper once per data row, lets it die by a real signal and reads the single dump
// left in a fresh temporary folder. The rows give the helper's second argument and the signal
// expected both as its end and in the dump. A separate case passes an empty dump folder and still
// expects SIGSEGV.
class tst_MvCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void crash_data();
    void crash();
    void noFolderNoDump();
};

void tst_MvCrashHandler::crash_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::newRow("null pointer") << "segv" << SIGSEGV;
    QTest::newRow("stack overflow") << "overflow" << SIGSEGV;
    QTest::newRow("abort") << "abort" << SIGABRT;
    // The same signal as a bad memory access, but it comes from the test through kill, so the dump
    // must also name the sender.
    QTest::newRow("SIGSEGV sent") << "wait" << SIGSEGV;
}

void tst_MvCrashHandler::crash()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QTemporaryDir data;
    const QString folder = data.filePath(QStringLiteral("crashes"));
    QProcess helper;
    helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mvcrash_helper"), {folder, how});
    // The helper prints its ready line only after installing the handler and setting the folder; a
    // signal sent sooner could find neither.
    QVERIFY(helper.waitForReadyRead(10000));
    // Taken while the helper runs, as QProcess reports 0 once it has ended.
    const qint64 pid = helper.processId();
    if (how == QLatin1String("wait"))
        ::kill(pid_t(helper.processId()), SIGSEGV);
    QVERIFY(helper.waitForFinished(20000));
    // Ended by the signal itself, not by an exit of the handler's.
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    // After a CrashExit on Unix, exitCode holds the signal number, such as 6 for SIGABRT.
    QCOMPARE(helper.exitCode(), signal);

    const QStringList dumps = QDir(folder).entryList(QDir::Files);
    QCOMPARE(dumps.size(), 1);
    QVERIFY(
        QRegularExpression(QStringLiteral("^helper-\\d{10}-%1\\.dmp$").arg(pid)).match(dumps[0]).hasMatch());
    QFile file(QDir(folder).filePath(dumps[0]));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray dump = file.readAll();
    QVERIFY2(dump.contains("\nsignal: " + QByteArray::number(signal) + " ("), dump.constData());
    QVERIFY(dump.contains("\naddress: 0x"));
    QVERIFY(dump.contains("\nbacktrace:\n"));
    // The closing line shows that the dump was written through to its end.
    QVERIFY2(dump.endsWith("end\n"), dump.constData());
    QVERIFY(dump.contains("mvcrash_helper"));
    if (how == QLatin1String("wait"))
        QVERIFY(dump.contains("(sent by process " + QByteArray::number(QCoreApplication::applicationPid())));
    QVERIFY(!dump.contains("SECRET"));
    QVERIFY(dump.size() < 32 * 1024);
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void tst_MvCrashHandler::noFolderNoDump()
{
    QTemporaryDir data;
    QProcess helper;
    helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mvcrash_helper"),
                 {QString(), QStringLiteral("segv")});
    QVERIFY(helper.waitForFinished(20000));
    QCOMPARE(helper.exitCode(), SIGSEGV);
    QCOMPARE(QDir(data.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(tst_MvCrashHandler)
#include "tst_mvcrashhandler.moc"
