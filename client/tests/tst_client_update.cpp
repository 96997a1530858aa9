// The update check against the HTTP test server as update server: the
// description with one redirect, the setup download with progress and the
// stall check, and the setup program started only when its signature
// verifies with a key made by openssl at test time.
#include "hxonlineupdatehandler.h"

#include <hxtestlogcapture.h>

#include <hxtesthttpserver.h>
#include <hxtestutils.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the tool without a shell, so paths with spaces need no quoting. False covers a program that
// could not start, a run longer than 30 seconds, a crash and a non-zero exit code alike.
bool openssl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Builds the XML the server publishes and the installed client keeps. Size and MD5 are taken from
// `setup` itself, so a test gets a mismatch only by serving other bytes afterwards. An empty
// signature leaves an empty packageSignature element, and another `root` renames the outer element
// while its content stays the same.
QByteArray description(const QString &version, const QByteArray &setup, const QByteArray &signature,
                       const QString &root = QStringLiteral("updateInfo"))
{
    const QByteArray md5 = QCryptographicHash::hash(setup, QCryptographicHash::Md5).toHex();
    // The three-string arg() fills %1, %2 and %3 in one pass, both places of %1 included; the
    // later calls then take the lowest marker left, first %4 and then %5, so their order matters.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<%1><version>%2</version><packageMd5>%3</packageMd5>"
                          "<fileSize>%4</fileSize><packageSignature>%5</packageSignature>"
                          "<infos><info>a</info><info>b</info></infos></%1>\n")
        .arg(root, version, QString::fromLatin1(md5))
        .arg(setup.size())
        .arg(QString::fromLatin1(signature.toBase64()))
        .toUtf8();
}

} // namespace

// Each case makes its own handler, points it at an install folder, publishes routes on the shared
// server and then drives check, download and start in that order. The steps finish in the event
// loop, so signal spies are set up before the call they watch and polled with QTRY macros. Key
// pair, server and installed description are made once in initTestCase(); init() clears what one
// case could leave for the next.
class tst_ClientUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void versions_data();
    void versions();
    void exePath();
    void descriptionAfterOneRedirect();
    void secondRedirectIsRefused();
    void otherRootIsAnEmptyDescription();
    void signedSetupIsDownloadedAndStarted();
    void unsignedOrAlteredSetupNeverRuns_data();
    void unsignedOrAlteredSetupNeverRuns();
    void stalledDownloadIsAborted();

private:
    QByteArray sign(const QByteArray &data);
    // The default version is newer than the installed 1.9.0, so a published setup is offered
    // unless a case asks for another version.
    void publish(const QByteArray &setup, const QByteArray &signature, const QString &version = "1.10.0");

    std::unique_ptr<HxTestLogCapture> m_capture;
    QTemporaryDir m_run;
    HxTestHttpServer m_server;
    // Contains a space on purpose of the path check: the setup program has to receive the whole
    // folder as a single argument.
    QString m_install;
    // A shell script in place of a real installer. It writes its argument count and its first
    // argument to setup-ran.txt on separate lines, so the existence of that file proves a start
    // and its content proves how the start was made.
    QByteArray m_setup;
};

void tst_ClientUpdate::initTestCase()
{
    m_capture.reset(new HxTestLogCapture);
    QVERIFY(m_run.isValid());
    // A fresh key pair for each run: the private half stays with sign(), and only the public half
    // is named to the handler through the environment.
    QVERIFY(openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                     m_run.filePath("publisher.key")}));
    QVERIFY(openssl({"pkey", "-in", m_run.filePath("publisher.key"), "-pubout", "-out",
                     m_run.filePath("publisher.pub")}));
    qputenv("HX_UPDATE_PUBLIC_KEY", m_run.filePath("publisher.pub").toUtf8());
    // The trailing slash is dropped because the paths published here begin with one themselves.
    qputenv("HX_UPDATE_SERVER", m_server.url("/").toString(QUrl::StripTrailingSlash).toUtf8());
    QVERIFY(m_server.start());
    // The installed client and its description.
    m_install = m_run.filePath("Program Files/MivonLiveTV");
    QVERIFY(QDir().mkpath(m_install + "/Windows"));
    // Installed version 1.9.0 is the local side of each check made with m_install.
    QVERIFY(hxtest::writeFile(m_install + "/Windows/update.xml", description("1.9.0", "old", "")));
    // The setup program records how it was started.
    m_setup
        = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + m_run.filePath("setup-ran.txt").toUtf8() + "'\n";
}

void tst_ClientUpdate::init()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    QFile::remove(m_run.filePath("setup-ran.txt"));
    // The limit is static and therefore outlives a handler; without this reset the 300 ms set by
    // stalledDownloadIsAborted() would carry over to whatever runs after it.
    HxOnlineUpdateHandler::stallCheckMs = 10000;
    // What an earlier case downloaded would be found valid and started.
    const QString folder = HxOnlineUpdateHandler().downloadFolder();
    QFile::remove(folder + "update.xml");
    QFile::remove(folder + "VaZozeViruv.exe");
}

// Returns the raw RSA signature over the SHA-256 digest of `data`, made with the private key of
// this run, or an empty array when openssl fails. The two work files are reused by the next call;
// description() does the Base64 step.
QByteArray tst_ClientUpdate::sign(const QByteArray &data)
{
    hxtest::writeFile(m_run.filePath("to-sign"), data);
    if (!openssl({"dgst", "-sha256", "-sign", m_run.filePath("publisher.key"), "-out", m_run.filePath("sig"),
                  m_run.filePath("to-sign")}))
        return QByteArray();
    return hxtest::readFile(m_run.filePath("sig"));
}

// Puts a matching description and setup program on the server. Cases that need the two to
// disagree, or the download to stall, register the program's route again after this call, as a
// later route for the same path takes the place of the earlier one.
void tst_ClientUpdate::publish(const QByteArray &setup, const QByteArray &signature, const QString &version)
{
    m_server.addRoute("GET", "/updatePackage/update.xml",
                      HxTestHttpResponse(200, description(version, setup, signature), "text/xml"));
    m_server.addRoute("GET", "/updatePackage/VaZozeViruv.exe", HxTestHttpResponse(200, setup));
}

void tst_ClientUpdate::versions_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("newer");
    // Parts have to be compared as numbers: as text, "1.10.0" would sort before "1.9.0" because
    // '1' is less than '9'.
    QTest::newRow("1.9.0 < 1.10.0") << "1.9.0"
                                    << "1.10.0" << true;
    QTest::newRow("1.10.0 > 1.9.0") << "1.10.0"
                                    << "1.9.0" << false;
    QTest::newRow("patch") << "1.2.0"
                           << "1.2.1" << true;
    QTest::newRow("same") << "1.2.1"
                          << "1.2.1" << false;
    QTest::newRow("nothing installed") << ""
                                       << "1.0.0" << true;
    // An empty published version counts as newer too, which agrees with
    // otherRootIsAnEmptyDescription(), where a check without a usable description still reports
    // news.
    QTest::newRow("nothing published") << "1.0.0"
                                       << "" << true;
}

void tst_ClientUpdate::versions()
{
    QFETCH(QString, local);
    QFETCH(QString, published);
    QFETCH(bool, newer);
    QCOMPARE(HxOnlineUpdateHandler::isNewer(local, published), newer);
}

void tst_ClientUpdate::exePath()
{
    // Seen through the argument the setup program gets.
    HxOnlineUpdateHandler handler;
    // Backslashes and a missing final slash go in; the expected argument below has forward slashes
    // and ends with one.
    handler.setExePath("C:\\Program Files\\MivonLiveTV");
    publish(m_setup, sign(m_setup));
    QSignalSpy news(&handler, &HxOnlineUpdateHandler::sigHasNewVersion);
    QSignalSpy done(&handler, &HxOnlineUpdateHandler::sigDownLoadFinished);
    handler.checkUpateConfig();
    QTRY_COMPARE(news.count(), 1);
    handler.downSetupFile();
    QTRY_COMPARE(done.count(), 1);
    handler.invokSetupApp();
    QTRY_VERIFY(QFileInfo::exists(m_run.filePath("setup-ran.txt")));
    // The leading 1 is the argument count, so the space in the path did not split it. The
    // comparison polls because the shell creates the file before printf has filled it.
    QTRY_COMPARE(hxtest::readFile(m_run.filePath("setup-ran.txt")),
                 QByteArray("1\nC:/Program Files/MivonLiveTV/\n"));
}

void tst_ClientUpdate::descriptionAfterOneRedirect()
{
    HxOnlineUpdateHandler handler;
    handler.setExePath(m_install);
    m_server.addRoute("GET", "/updatePackage/update.xml", HxTestHttpResponse::redirect("/moved/update.xml"));
    m_server.addRoute("GET", "/moved/update.xml",
                      HxTestHttpResponse(200, description("1.10.0", m_setup, "")));
    QSignalSpy news(&handler, &HxOnlineUpdateHandler::sigHasNewVersion);
    handler.checkUpateConfig();
    QTRY_COMPARE(news.count(), 1);
    QCOMPARE(news.first().at(0).toBool(), true);
    QCOMPARE(news.first().at(1).toString(), QStringLiteral("1.10.0"));
    // Each info element is followed by "\n\r", the last one included, so a and b give two
    // terminated lines.
    QCOMPARE(handler.updateInfo(), QStringLiteral("a\n\rb\n\r"));
    QCOMPARE(handler.totalSize(), qlonglong(m_setup.size()));

    // The same version as installed: nothing new, and the copy goes.
    m_server.addRoute("GET", "/updatePackage/update.xml",
                      HxTestHttpResponse(200, description("1.9.0", "", "")));
    handler.checkUpateConfig();
    QTRY_COMPARE(news.count(), 2);
    QCOMPARE(news.last().at(0).toBool(), false);
    // With nothing new the version argument is empty, not the version that was found.
    QCOMPARE(news.last().at(1).toString(), QString());
    QVERIFY(!QFileInfo::exists(handler.downloadFolder() + "update.xml"));
}

void tst_ClientUpdate::secondRedirectIsRefused()
{
    HxOnlineUpdateHandler handler;
    handler.setExePath(m_install);
    m_server.addRoute("GET", "/updatePackage/update.xml", HxTestHttpResponse::redirect("/r1"));
    m_server.addRoute("GET", "/r1", HxTestHttpResponse::redirect("/r2"));
    m_server.addRoute("GET", "/r2", HxTestHttpResponse(200, description("2.0.0", "", "")));
    QSignalSpy errors(&handler, &HxOnlineUpdateHandler::sigError);
    QSignalSpy news(&handler, &HxOnlineUpdateHandler::sigHasNewVersion);
    handler.checkUpateConfig();
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("downLoadConfigFile reply error: redirect error "));
    // The first redirect was followed to /r1, but the target of the second must never be
    // requested, even though a valid newer description waits there.
    QCOMPARE(m_server.requestCount("GET", "/r2"), 0);
    QCOMPARE(news.count(), 0);
    QVERIFY(!QFileInfo::exists(handler.downloadFolder() + "update.xml"));
}

void tst_ClientUpdate::otherRootIsAnEmptyDescription()
{
    HxOnlineUpdateHandler handler;
    handler.setExePath(m_install);
    m_server.addRoute("GET", "/updatePackage/update.xml",
                      HxTestHttpResponse(200, description("3.0.0", m_setup, "", "somethingElse")));
    QSignalSpy news(&handler, &HxOnlineUpdateHandler::sigHasNewVersion);
    handler.checkUpateConfig();
    QTRY_COMPARE(news.count(), 1);
    // The 3.0.0 inside the foreign root is not read: text and size come out empty and zero, yet
    // the check still reports a new version.
    QCOMPARE(news.first().at(0).toBool(), true);
    QCOMPARE(handler.updateInfo(), QString());
    QCOMPARE(handler.totalSize(), qlonglong(0));
    // No size: the download shows no share rather than dividing by zero.
    QSignalSpy done(&handler, &HxOnlineUpdateHandler::sigDownLoadFinished);
    m_server.addRoute("GET", "/updatePackage/VaZozeViruv.exe", HxTestHttpResponse(200, m_setup));
    handler.downSetupFile();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(handler.percent(), 0);
    QCOMPARE(done.first().first().toBool(), false);
}

void tst_ClientUpdate::signedSetupIsDownloadedAndStarted()
{
    HxOnlineUpdateHandler handler;
    handler.setExePath(m_install);
    // The padding makes the download large enough to show progress. Hex digits hold no line break,
    // so all of it stays on one shell comment line and the script still runs as before.
    const QByteArray setup = m_setup + "# " + hxtest::patternData(200000).toHex() + "\n";
    publish(setup, sign(setup));
    QSignalSpy news(&handler, &HxOnlineUpdateHandler::sigHasNewVersion);
    QSignalSpy done(&handler, &HxOnlineUpdateHandler::sigDownLoadFinished);
    QSignalSpy percent(&handler, &HxOnlineUpdateHandler::percentChanged);
    handler.checkUpateConfig();
    QTRY_COMPARE(news.count(), 1);
    handler.downSetupFile();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(handler.percent(), 100);
    // How many steps are reported depends on how the data arrives, so only a lower bound can be
    // checked.
    QVERIFY(percent.count() >= 1);
    QCOMPARE(hxtest::readFile(handler.downloadFolder() + "VaZozeViruv.exe"), setup);

    // A second download is not ignored.
    handler.downSetupFile();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(done.last().first().toBool(), true);

    handler.invokSetupApp();
    QTRY_VERIFY(QFileInfo::exists(m_run.filePath("setup-ran.txt")));
    QTRY_COMPARE(hxtest::readFile(m_run.filePath("setup-ran.txt")), "1\n" + m_install.toUtf8() + "/\n");

    // Checking again finds the valid program and starts it at once.
    QFile::remove(m_run.filePath("setup-ran.txt"));
    m_server.clearRequests();
    handler.checkUpateConfig();
    QTRY_VERIFY(QFileInfo::exists(m_run.filePath("setup-ran.txt")));
    // The start came from the files already on disk: with the request list cleared just before, a
    // count of zero shows that the server was not asked at all.
    QCOMPARE(m_server.requestCount(), 0);
}

void tst_ClientUpdate::unsignedOrAlteredSetupNeverRuns_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<int>("signature"); // 0 none, 1 over the served bytes, 2 over other bytes
    QTest::addColumn<bool>("sameMd5");
    // `served` is left empty in the first two rows because it is used only when sameMd5 is false.
    QTest::newRow("no signature") << QByteArray() << 0 << true;
    QTest::newRow("signature of other bytes") << QByteArray() << 2 << true;
    QTest::newRow("md5 differs") << QByteArray("#!/bin/sh\nexit 0\n") << 1 << false;
}

void tst_ClientUpdate::unsignedOrAlteredSetupNeverRuns()
{
    QFETCH(QByteArray, served);
    QFETCH(int, signature);
    QFETCH(bool, sameMd5);
    HxOnlineUpdateHandler handler;
    handler.setExePath(m_install);
    // Value 2 gives a genuine signature from the right key, only over different content, so that
    // row fails on the content and not on a broken signature.
    QByteArray sig = signature == 1 ? sign(m_setup) : signature == 2 ? sign("something else") : QByteArray();
    publish(m_setup, sig);
    if (!sameMd5)
        m_server.addRoute("GET", "/updatePackage/VaZozeViruv.exe", HxTestHttpResponse(200, served));
    QSignalSpy news(&handler, &HxOnlineUpdateHandler::sigHasNewVersion);
    QSignalSpy done(&handler, &HxOnlineUpdateHandler::sigDownLoadFinished);
    handler.checkUpateConfig();
    QTRY_COMPARE(news.count(), 1);
    handler.downSetupFile();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY(!QFileInfo::exists(handler.downloadFolder() + "VaZozeViruv.exe"));
    QVERIFY(!QFileInfo::exists(handler.downloadFolder() + "update.xml"));
    handler.invokSetupApp();
    // That something does not happen cannot be polled for, so a wrongly started script gets 300 ms
    // to leave its record before the check.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(m_run.filePath("setup-ran.txt")));
}

void tst_ClientUpdate::stalledDownloadIsAborted()
{
    HxOnlineUpdateHandler::stallCheckMs = 300;
    HxOnlineUpdateHandler handler;
    handler.setExePath(m_install);
    const QByteArray setup = hxtest::patternData(100000);
    publish(setup, sign(setup));
    m_server.addRoute("GET", "/updatePackage/VaZozeViruv.exe",
                      HxTestHttpResponse(200, setup).withStallAfter(1000));
    QSignalSpy news(&handler, &HxOnlineUpdateHandler::sigHasNewVersion);
    QSignalSpy done(&handler, &HxOnlineUpdateHandler::sigDownLoadFinished);
    handler.checkUpateConfig();
    QTRY_COMPARE(news.count(), 1);
    handler.downSetupFile();
    // The limit of 5 seconds is far above the 300 ms stall check but below the 10 seconds init()
    // sets, so a handler that ignored the shorter value would fail here.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
    QCOMPARE(done.first().first().toBool(), false);
    // 1000 of 100000 bytes arrived before the stall, which is 1 percent.
    QCOMPARE(handler.percent(), 1);
    QVERIFY(!QFileInfo::exists(handler.downloadFolder() + "VaZozeViruv.exe"));
    QVERIFY(!QFileInfo::exists(handler.downloadFolder() + "update.xml"));
    QTest::qWait(200);
    // Aborting must not report the end a second time through the reply's own completion.
    QCOMPARE(done.count(), 1);
}

QTEST_MAIN(tst_ClientUpdate)

#include "tst_client_update.moc"
