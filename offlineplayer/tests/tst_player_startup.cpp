// Start-up: the command line and sign-in link, the restart for "switch
// user", the time helpers, the scene, and the staged program's log.
#include "hxaccountmanager.h"
#include "hxencoder.h"
#include "hxofflineplayer.h"
#include "hxplayercommandline.h"
#include "hxplayermodule.h"
#include "hxtestlogcapture.h"
#include "playertestsupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>

using namespace playertest;

namespace {

// The test program run as a child: "kernel" prints what the kernel made of
// its command line, "restart" asks for a user switch and runs until the
// kernel quits, "record" (the restarted program) writes its arguments down.
int childMain(int argc, char **argv, const QByteArray &mode)
{
    // Each mode ends in a return from this function, so the child never gets to the test run in
    // main().
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Handled before a kernel is built: the restarted program only has to report how it was
    // started. mid(1) drops the program's own path.
    if (mode == "record") {
        QFile file(qEnvironmentVariable("HX_PLAYER_RECORD"));
        file.open(QIODevice::WriteOnly);
        const QJsonObject record {{"arguments", QJsonArray::fromStringList(arguments.mid(1))},
                                  {"cwd", QDir::currentPath()}};
        file.write(QJsonDocument(record).toJson());
        return 0;
    }
    // Takes the link password from the arguments the way a real start hands it to the kernel; the
    // kernel works out the rest of the command line itself.
    HxOfflinePlayer kernel(HxPlayerCommandLine::linkPassword(arguments));
    if (mode == "kernel") {
        const QJsonObject state {{"username", kernel.accounts()->username()},
                                 {"password", kernel.accounts()->password()},
                                 {"switchUser", kernel.accounts()->switchUser()}};
        // runKernelChild() parses the whole standard output as one JSON document, so nothing else
        // may be printed there in this mode.
        std::fputs(QJsonDocument(state).toJson(QJsonDocument::Compact).constData(), stdout);
        return 0;
    }
    // The program started by switchUser() inherits this environment. With "restart" still set it
    // would restart itself again, and so on; "record" ends the chain.
    qputenv("HX_PLAYER_CHILD", "record");
    QElapsedTimer clock;
    clock.start();
    kernel.switchUser();
    app.exec();
    // Turns the time until the kernel quit into an exit code: 3 if the loop ran for at least 900
    // ms after the switch was asked for, 4 if it ended sooner.
    return clock.elapsed() >= 900 ? 3 : 4;
}

// Starts this same test binary as a child with the given arguments and returns the state it
// printed. The variable goes into the child's environment only. If the child crashes or prints
// nothing usable, the result is an empty object and the caller's comparisons fail.
QJsonObject runKernelChild(const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HX_PLAYER_CHILD", "kernel");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(20000);
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

// Writes an account straight to the account file, as if an earlier session had remembered it, for
// a child process to find.
void writeRememberedAccount(const QString &name, const QString &password)
{
    HxAccountManager accounts;
    accounts.setUsername(name);
    accounts.setPassword(password);
    accounts.setAutoLogin(true);
    accounts.updataAccountInfo();
}

} // namespace

// Covers what happens before and around sign-in, partly in this process and partly in children.
// Cases that need a fresh command line rerun this same executable with HX_PLAYER_CHILD set, and
// childMain() answers through standard output, an exit code or a file. The account file is the
// state that passes from test to child, so it is written before the child starts. The last test
// runs the staged program itself and reads its console and log.
class TestPlayerStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void kernelAppliesTheRulesInOrder_data();
    void kernelAppliesTheRulesInOrder();
    void switchUserRestartsWithOneArgumentThenQuits();
    void timeHelpers();
    void playListSignalsOnlyChanges();
    void openUrlRefusesWhatIsNotTheWebOrTheDownloads();
    void sceneWithoutRootObjectExitsMinusOne();
    void stagedProgramLogsEncipheredAndMasksTheLink();

private:
    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestPlayerStartup::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
}

// A null string in the user and password columns means the option is absent, an empty one that it
// was given without a value. The options count by position: a user at index 1, a password at index
// 3, so "--password" in first place is ignored.
void TestPlayerStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("switchUser");
    QTest::addColumn<QString>("link");
    const QString p = "prog";
    QTest::newRow("none") << QStringList {p} << QString() << QString() << false << QString();
    QTest::newRow("user and password") << QStringList {p, "--username", "bob", "--password", "pw"} << "bob"
                                       << "pw" << false << QString();
    QTest::newRow("user alone") << QStringList {p, "--username"} << "" << QString() << false << QString();
    QTest::newRow("password as first")
        << QStringList {p, "--password", "pw"} << QString() << QString() << false << QString();
    // The password is looked for at index 3 whatever stands before it; with no value after it, it
    // is present and empty.
    QTest::newRow("password without user")
        << QStringList {p, "x", "y", "--password"} << QString() << "" << false << QString();
    QTest::newRow("switch user") << QStringList {p, "--switchUser"} << QString() << QString() << true
                                 << QString();
    // The switch counts as first argument only; at index 2 it has no effect.
    QTest::newRow("switch user second")
        << QStringList {p, "a", "--switchUser"} << QString() << QString() << false << QString();
    QTest::newRow("link") << QStringList {p, "hxofflineplayer://password=abc//"} << QString() << QString()
                          << false << "abc";
    // The blank in front goes, the trailing slash goes, but the blank before that slash stays: " x
    // y /" becomes "x y ".
    QTest::newRow("link trimmed") << QStringList {p, "hxofflineplayer://password= x y /"} << QString()
                                  << QString() << false << "x y ";
    // The link is accepted only as the sole argument; with "more" after it there is no link
    // password. The next two rows show that the prefix is case-sensitive and that a password of
    // slashes alone counts as none.
    QTest::newRow("link and more") << QStringList {p, "hxofflineplayer://password=abc//", "more"} << QString()
                                   << QString() << false << QString();
    QTest::newRow("link case") << QStringList {p, "HxOfflinePlayer://password=abc"} << QString() << QString()
                               << false << QString();
    QTest::newRow("empty link") << QStringList {p, "hxofflineplayer://password=///"} << QString() << QString()
                                << false << QString();
}

void TestPlayerStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, switchUser);
    QFETCH(QString, link);
    const HxPlayerCommandLine line = HxPlayerCommandLine::parse(arguments);
    // QString compares null and empty as equal, so the has flags are what tells "absent" from
    // "given without a value".
    QCOMPARE(line.hasUsername, !username.isNull());
    QCOMPARE(line.username, username.isNull() ? QString() : username);
    QCOMPARE(line.hasPassword, !password.isNull());
    QCOMPARE(line.password, password.isNull() ? QString() : password);
    QCOMPARE(line.switchUser, switchUser);
    QCOMPARE(HxPlayerCommandLine::linkPassword(arguments), link);
    for (const QString &argument : arguments) {
        // Masking does not depend on whether the link was accepted: the link followed by "more"
        // and the one made of slashes must be masked too. The mask has a fixed eight stars, so it
        // does not give away the length.
        if (argument.startsWith("hxofflineplayer://password="))
            QCOMPARE(HxPlayerCommandLine::loggable(argument), QString("hxofflineplayer://password=********"));
    }
}

void TestPlayerStartup::kernelAppliesTheRulesInOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("switchUser");
    // Kate's account is in the file for each row. The command line replaces name and password, the
    // link replaces the password only, and the switch leaves both and just sets its flag.
    QTest::newRow("remembered") << QStringList() << "kate"
                                << "remembered" << false;
    QTest::newRow("command line wins") << QStringList {"--username", "lou", "--password", "typed"} << "lou"
                                       << "typed" << false;
    QTest::newRow("link wins") << QStringList {"hxofflineplayer://password=linked/"} << "kate"
                               << "linked" << false;
    QTest::newRow("switch user") << QStringList {"--switchUser"} << "kate"
                                 << "remembered" << true;
}

void TestPlayerStartup::kernelAppliesTheRulesInOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, switchUser);
    // Starting from no file leaves kate as the only remembered account, so an entry from another
    // row or test cannot be picked up.
    QFile::remove(accountIni());
    writeRememberedAccount("kate", "remembered");
    const QJsonObject state = runKernelChild(arguments);
    QCOMPARE(state.value("username").toString(), username);
    QCOMPARE(state.value("password").toString(), password);
    QCOMPARE(state.value("switchUser").toBool(), switchUser);
}

void TestPlayerStartup::switchUserRestartsWithOneArgumentThenQuits()
{
    const QString record = m_dir.filePath("restart.json");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HX_PLAYER_CHILD", "restart");
    environment.insert("HX_PLAYER_RECORD", record);
    child.setProcessEnvironment(environment);
    // The child gets arguments of its own so the test can tell that the restart drops them: only
    // "--switchUser" may arrive in the new program.
    child.start(QCoreApplication::applicationFilePath(), {"--username", "x"});
    QVERIFY(child.waitForFinished(20000));
    // Exit code 3 comes from childMain() and means the old program stayed for at least 900 ms
    // after the restart was requested; 4 would mean it quit too early.
    QCOMPARE(child.exitCode(), 3);
    // The restarted program is not a child of this process, so it cannot be waited for; the test
    // polls for its file. The size matters because the file exists empty before the record is
    // written.
    QTRY_VERIFY(QFileInfo(record).size() > 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject restarted = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(restarted.value("arguments").toArray(), QJsonArray({"--switchUser"}));
    // The new program runs in the folder of the executable, not in the folder the test was started
    // from.
    QCOMPARE(restarted.value("cwd").toString(), QCoreApplication::applicationDirPath());
}

void TestPlayerStartup::timeHelpers()
{
    HxOfflinePlayer kernel {QString()};
    // 3661 is one hour, one minute and one second. Hours are not wrapped at 24: 360000 / 3600
    // gives 100, so the field grows to three digits.
    QCOMPARE(kernel.getLocalTimeString(3661), QString("01:01:01"));
    QCOMPARE(kernel.getLocalTimeString(59), QString("00:00:59"));
    QCOMPARE(kernel.getLocalTimeString(360000), QString("100:00:00"));
    // Zero stands for "no date" and gives an empty string, not the first day of 1970.
    QCOMPARE(kernel.getLocalDate(0), QString());
    // Built from local time and shown in local time, so the expected text holds in whichever time
    // zone the test runs.
    const qint64 ms = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch();
    QCOMPARE(kernel.getLocalDate(ms), QString("2021-03-04 05:06:07"));
    // 1 * 3600 + 2 * 60 + 3 = 3723. Exactly three parts are needed, so two or four give 0, while a
    // part that is no number counts as zero: "1:x:5" is 3600 + 0 + 5.
    QCOMPARE(kernel.getUnixTime("01:02:03"), 3723);
    QCOMPARE(kernel.getUnixTime("02:03"), 0);
    QCOMPARE(kernel.getUnixTime(""), 0);
    QCOMPARE(kernel.getUnixTime("1:x:5"), 3605);
    QCOMPARE(kernel.getUnixTime("1:2:3:4"), 0);
}

void TestPlayerStartup::playListSignalsOnlyChanges()
{
    HxOfflinePlayer kernel {QString()};
    QSignalSpy changed(&kernel, &HxOfflinePlayer::playListChanged);
    kernel.setPlayList({"a", "b"});
    // The same list again must stay silent, so a single signal is counted for two calls.
    kernel.setPlayList({"a", "b"});
    QCOMPARE(changed.count(), 1);
    QSignalSpy windows(&kernel, &HxOfflinePlayer::callVideoPlayerWindowRequested);
    kernel.callVideoPlayerWindow();
    QCOMPARE(windows.count(), 1);
}

void TestPlayerStartup::openUrlRefusesWhatIsNotTheWebOrTheDownloads()
{
    HxOfflinePlayer kernel {QString()};
    HxTestLogCapture log;
    const QString outside = m_dir.filePath("outside.mp4");
    // Creates the file, so that the refusal is down to where it lies and not to its absence.
    QFile(outside).open(QIODevice::WriteOnly);
    // Two schemes that are not allowed, two local files outside the downloads, and a web address
    // without a host. Each refusal must return false and write one log line, hence the five below.
    for (const QUrl &url : {QUrl("ftp://example.invalid/x"), QUrl("javascript:alert(1)"),
                            QUrl::fromLocalFile(outside), QUrl("file:///etc/passwd"), QUrl("http:///nohost")})
        QVERIFY(!kernel.openUrl(url));
    QCOMPARE(log.count("Refused to open"), 5);
}

void TestPlayerStartup::sceneWithoutRootObjectExitsMinusOne()
{
    HxTestLogCapture log;
    const QString scene = m_dir.filePath("empty.qml");
    QFile file(scene);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The body is not valid QML, so the engine reads the file but gets no root object; the second
    // call fails earlier, on a file that is not there. Both must return -1 and log one error each.
    file.write("import QtQuick 2.15\nItem { this is not qml }\n");
    file.close();
    QCOMPARE(HxPlayerModule::runScene(QUrl::fromLocalFile(scene)), -1);
    QCOMPARE(HxPlayerModule::runScene(QUrl::fromLocalFile(m_dir.filePath("missing.qml"))), -1);
    QCOMPARE(log.count("D Hx.Main engine load error"), 2);
}

void TestPlayerStartup::stagedProgramLogsEncipheredAndMasksTheLink()
{
    const QString program = qEnvironmentVariable("HX_STAGE_DIR") + "/Windows/HxOfflinePlayer";
    // The staged program has its own application name, so its logs lie beside this test's data
    // folder: section() cuts the last path part and the program's name takes its place.
    const QString logs = dataFolder().section('/', 0, -2) + "/HxOfflinePlayer/logs";
    // Old logs are removed, so the first entry found below belongs to this run.
    QDir(logs).removeRecursively();
    QProcess player;
    player.start(program, {"hxofflineplayer://password=abcSECRET//"});
    QVERIFY(player.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(logs).entryList({"*.utf8.log"}).isEmpty(), 20000);
    const QString logFile = logs + "/" + QDir(logs).entryList({"*.utf8.log"}).first();
    // Opens the file anew on each call, because the program goes on writing after the file has
    // appeared. A file that cannot be opened reads as empty.
    const auto content = [&logFile] {
        QFile file(logFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The console carries the plain messages.
    QByteArray console;
    // readAllStandardOutput() hands out each piece once, so the polls are added up; otherwise
    // lines read early would be missing from the checks below. The awaited text is a sign that
    // start-up has got as far as loading the translations.
    QTRY_VERIFY_WITH_TIMEOUT((console += player.readAllStandardOutput()).contains("HxWhiteboard_zh.qm"),
                             20000);
    player.terminate();
    player.waitForFinished(10000);
    // Standard error has not been read until now, and the password must not appear there either.
    console += player.readAllStandardOutput() + player.readAllStandardError();
    // The log's messages are enciphered, so this rules out the password in plain text only; the
    // decoded messages are compared with the masked form further down.
    QVERIFY(!content().contains("abcSECRET"));
    QVERIFY(!console.contains("abcSECRET"));
    QVERIFY(console.contains(" argv[1] =  hxofflineplayer://password=********"));
    QStringList messages;
    for (const QByteArray &line : content().split('\n')) {
        // A line has a readable prefix, then ": ", then the enciphered message. The first ": " is
        // taken as the border, and the two characters are skipped before decoding. Lines of other
        // categories are left out.
        const int colon = line.indexOf(": ");
        if (line.contains(" Hx.Main: ") && colon > 0)
            messages << hxDecode(QString::fromUtf8(line.mid(colon + 2)));
    }
    // contains() on a string list wants the entire message, including the leading space and the
    // two spaces after "=", whereas filter() below is content with a part of it.
    QVERIFY2(messages.contains(" argv[1] =  hxofflineplayer://password=********"),
             qPrintable(messages.join('|')));
    QVERIFY(messages.contains("*Release Version* "));
    QVERIFY(!messages.filter("\"commitId\" =").isEmpty());
    QVERIFY(messages.contains("Install Translator: \"HxOfflinePlayer_zh.qm\""));
    QVERIFY(!messages.filter("ReRaduVivuzu_da.ru").isEmpty());
}

int main(int argc, char **argv)
{
    // Decided before an application object is created: a process may hold only one, and
    // childMain() creates its own. The variable is unset in a normal run, and the tests set it for
    // their children only.
    const QByteArray mode = qgetenv("HX_PLAYER_CHILD");
    if (!mode.isEmpty())
        return childMain(argc, argv, mode);
    // A QGuiApplication rather than a QCoreApplication, because
    // sceneWithoutRootObjectExitsMinusOne() loads a Qt Quick scene in this process.
    QGuiApplication app(argc, argv);
    TestPlayerStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_startup.moc"
