// The kernel source's start-up arguments and credential files, the version
// object and the translation loader, without processes.
#include "hxkerneladaptor_p.h"
#include "hxliveconfigadaptor.h"
#include "hxroutes.h"
#include "hxversion_p.h"

#include <hxencoder.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Credentials = HxKernelAdaptorPrivate::Credentials;

// Drives the static helpers of HxKernelAdaptorPrivate, the reader in HxVersionPrivate and
// HxRoutes::installTranslations() directly, on argument lists and on files written into a fresh
// temporary folder. The slots ending in _data supply rows to the test of the same name, while the
// history tests build their records with line() and read the result back with fileLines(). The
// last test differs: it brings up the real kernel adaptor, which leaves process-wide state behind,
// namely the singletons and an environment variable.
class tst_ClientKernel : public QObject
{
    Q_OBJECT

private slots:
    void startArguments_data();
    void startArguments();
    void forwardedArgumentsLeaveTheSecretsOut_data();
    void forwardedArgumentsLeaveTheSecretsOut();
    void historyKeepsTodaysLines();
    void historyOfYesterdayIsEmptied();
    void recordingReplacesTheSamePassword();
    void version_data();
    void version();
    void brokenCatalogueDoesNotStopTheOthers();
    void detectWindowRoutesGoThroughTheKernel();

private:
    // Builds one record as it stands in the history file: room, password and time joined by
    // commas, then encoded as a whole. The tests compare these strings with what the kernel wrote,
    // so encoding the same text twice has to give the same result. The time is cut to whole
    // seconds.
    static QString line(const QString &roomid, const QString &password, const QDateTime &time)
    {
        return hxEncode(roomid + QLatin1Char(',') + password + QLatin1Char(',')
                        + time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    // Opened without text mode, so a CR would stay at the end of its line and break a comparison.
    // A file that can't be opened gives the same empty list as an empty one.
    static QStringList fileLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

void tst_ClientKernel::startArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("hasNewVersion");

    QTest::newRow("none") << QStringList() << QString() << QString() << false;
    // Option names match in any case: --USERNAME fills the user name just as --username would.
    QTest::newRow("options") << QStringList {"--USERNAME", "alice",           "--password",
                                             "pw",         "--hasNewVersion", "1"}
                             << "alice"
                             << "pw" << true;
    // Only the value "1" sets the flag; "true" leaves it false.
    QTest::newRow("new version other than 1")
        << QStringList {"--hasNewVersion", "true"} << QString() << QString() << false;
    // An option without a value after it leaves its field empty and must not read past the end of
    // the list.
    QTest::newRow("username last") << QStringList {"--username"} << QString() << QString() << false;
    // The scheme and the keys match in any case, and the slash at the end is dropped. Only the
    // nickname is percent-decoded: %20 becomes a space, while p%41ss stays as it is and does not
    // become pAss.
    QTest::newRow("link in capitals") << QStringList {"HXLIVE://NickName=%E5%BC%A0%20a&PASSWORD=p%41ss/"}
                                      << QString::fromUtf8("\xe5\xbc\xa0 a") << "p%41ss" << false;
    QTest::newRow("link overrides options")
        << QStringList {"--username", "alice", "hxlive://nickname=bob&password=x"} << "bob"
        << "x" << false;
    // Cut at "&" and "=", a link must give exactly four parts. This one gives nickname, bob,
    // password, so the whole link is passed over: alice stays and bob is not taken.
    QTest::newRow("three parts ignored")
        << QStringList {"--username", "alice", "hxlive://nickname=bob&password"} << "alice" << QString()
        << false;
    QTest::newRow("five parts ignored")
        << QStringList {"--password", "pw", "hxlive://nickname=bob&password=x&y"} << QString() << "pw"
        << false;
    // Four parts, so the link counts, but neither key is known. It still replaces both fields, and
    // alice is lost to an empty name.
    QTest::newRow("other keys empty both")
        << QStringList {"--username", "alice", "hxlive://a=1&b=2"} << QString() << QString() << false;
}

void tst_ClientKernel::startArguments()
{
    QFETCH(QStringList, arguments);
    Credentials credentials;
    HxKernelAdaptorPrivate::applyArguments(arguments, &credentials);
    QTEST(credentials.username, "username");
    QTEST(credentials.password, "password");
    QTEST(credentials.hasNewVersion, "hasNewVersion");
}

void tst_ClientKernel::forwardedArgumentsLeaveTheSecretsOut_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("forwarded");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("username kept") << QStringList {"--username", "alice"}
                                   << QStringList {"--username", "alice"};
    // The password option goes together with its value, and the link goes because it carries a
    // password too. Both are found in any case.
    QTest::newRow("password and link dropped, order kept")
        << QStringList {"--hasNewVersion", "1", "--Password", "pw", "HxLive://nickname=a&password=b",
                        "--username",      "al"}
        << QStringList {"--hasNewVersion", "1", "--username", "al"};
    // With no value behind it, the option alone is dropped.
    QTest::newRow("password last") << QStringList {"x", "--password"} << QStringList {"x"};
}

void tst_ClientKernel::forwardedArgumentsLeaveTheSecretsOut()
{
    QFETCH(QStringList, arguments);
    QTEST(HxKernelAdaptorPrivate::forwardedArguments(arguments), "forwarded");
}

void tst_ClientKernel::historyKeepsTodaysLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("password.utf8.txt"));
    // Taken once, so that the records and the date passed to the loader agree even if midnight
    // passes during the test.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime yesterday = now.addDays(-1);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written on Windows: CR LF.
        file.write((line("old", "o", yesterday) + "\r\n" + line("r1", "a", now) + "\r\n"
                    + line("r2", "b", now) + "\r\n")
                       .toUtf8());
    }
    const QStringList history = HxKernelAdaptorPrivate::loadPasswordHistory(path, now.date());
    const QString time = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The returned list is decoded and newest first, while the file keeps its encoded lines oldest
    // first.
    QCOMPARE(history, QStringList({"r2,b," + time, "r1,a," + time}));
    // Today's lines stay in the file, the stale one is gone.
    QCOMPARE(fileLines(path), QStringList({line("r1", "a", now), line("r2", "b", now)}));
    // Loading also takes the read right from group and others, since the file holds passwords.
    QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void tst_ClientKernel::historyOfYesterdayIsEmptied()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("password.utf8.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((line("r0", "z", QDateTime::currentDateTime().addDays(-1)) + "\n").toUtf8());
    }
    QVERIFY(HxKernelAdaptorPrivate::loadPasswordHistory(path, QDate::currentDate()).isEmpty());
    QCOMPARE(QFile(path).size(), 0);
    // A missing file is an empty history, not an error.
    QVERIFY(
        HxKernelAdaptorPrivate::loadPasswordHistory(dir.filePath("missing"), QDate::currentDate()).isEmpty());
}

void tst_ClientKernel::recordingReplacesTheSamePassword()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("password.utf8.txt"));
    const QDateTime now = QDateTime::currentDateTime();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Opened to others on purpose, so that the permission check below has something to take
        // away.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        file.write((line("r1", "secret", now) + "\n" + line("r2", "secret2", now) + "\n" + line("r3", "", now)
                    + "\n")
                       .toUtf8());
    }
    // The password decides which record is replaced, not the room: r1 goes although the new record
    // is for r9, which is added at the end.
    HxKernelAdaptorPrivate::recordPassword(path, QStringLiteral("r9"), QStringLiteral("secret"), now);
    // "secret2" contains "secret" as text but is another password.
    QCOMPARE(fileLines(path),
             QStringList({line("r2", "secret2", now), line("r3", "", now), line("r9", "secret", now)}));
    QCOMPARE(QFile(path).permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());

    // An empty password replaces only the lines without one.
    HxKernelAdaptorPrivate::recordPassword(path, QStringLiteral("r10"), QString(), now);
    // Every text contains the empty one, so a search by substring would drop all the lines.
    // Comparing the whole field drops only r3.
    QCOMPARE(
        fileLines(path),
        QStringList({line("r2", "secret2", now), line("r9", "secret", now), line("r10", QString(), now)}));
}

void tst_ClientKernel::version_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("commitId");
    QTest::newRow("whole") << QByteArray(R"({"version":"V1.2.3","commitId":"ab","buildTime":"t"})")
                           << "V1.2.3"
                           << "ab";
    QTest::newRow("no commit") << QByteArray(R"({"version":"V1.2.3"})") << "V1.2.3" << QString();
    // The closing brace is missing. The version stands before the error, yet nothing of it may be
    // taken over.
    QTest::newRow("malformed") << QByteArray(R"({"version":"V1.2.3")") << QString() << QString();
}

void tst_ClientKernel::version()
{
    QFETCH(QByteArray, json);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("version.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closed before reading, so that the buffered bytes are in the file.
    file.close();
    HxVersionPrivate d(nullptr);
    d.read(path);
    QTEST(d.version, "version");
    QTEST(d.commitId, "commitId");

    // The build's own file: what git says and the project's version.
    const QString built = qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/client/version.json");
    HxVersionPrivate b(nullptr);
    b.read(built);
    QVERIFY(QRegularExpression(QStringLiteral("^V\\d+\\.\\d+\\.\\d+$")).match(b.version).hasMatch());
    // The full commit hash of 40 lower-case hex digits, not a short one.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(b.commitId).hasMatch());
    QVERIFY(QDateTime::fromString(b.buildTime, Qt::ISODateWithMs).isValid());
}

void tst_ClientKernel::brokenCatalogueDoesNotStopTheOthers()
{
    QTemporaryDir dir;
    const QString built
        = qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/client/translations/MivonLiveTV_zh.qm");
    QVERIFY(QFile::copy(built, dir.filePath(QStringLiteral("B_zh.qm"))));
    // The same good catalogue under another suffix, which must be loaded and counted as well.
    QVERIFY(QFile::copy(built, dir.filePath(QStringLiteral("ReRaduVivuzu_da.ru"))));
    // In name order this file comes before B_zh.qm, so a loader that gave up at the first failure
    // would miss the good ones.
    QFile broken(dir.filePath(QStringLiteral("A_zh.qm")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a catalogue");
    broken.close();
    // The result counts the catalogues installed: two of the three files.
    QCOMPARE(HxRoutes::installTranslations(dir.path()), 2);
    QCOMPARE(QCoreApplication::translate("HxLoginWindow", "HxLive"), QString::fromUtf8("米文直播"));
}

void tst_ClientKernel::detectWindowRoutesGoThroughTheKernel()
{
    // The core's node with its six sources; the live configuration's route
    // requests reach the scheduler through the kernel source. Outside a
    // run the scheduler refuses the call, and says which route it was.
    QTemporaryDir run; // where the node's socket lies
    QVERIFY(run.isValid());
    // Set before the adaptor starts, so that the node finds the folder when it creates its socket.
    qputenv("HX_SCHEDULER_RUN", run.path().toUtf8());
    QVERIFY(HxKernelAdaptor::initializeAdaptor());
    HxLiveConfigAdaptor *live = HxLiveConfigAdaptor::instance();
    QVERIFY(live);
    QVERIFY(live->parent() == HxKernelAdaptor::instance());
    // Has to come before the call. It also serves as the check: QtTest fails the test if no
    // warning matching the pattern arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"/detectUi\"")));
    live->callDetectWindow();
    // Nothing runs the route: ending it is quiet.
    live->quitDetectWindow();
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ClientKernel)
#include "tst_client_kernel.moc"
