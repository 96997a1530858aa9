// Sign-in against the web API on loopback, the offline fallback and the
// ticket every later call carries.
#include "hxaccountmanager.h"
#include "hxdbmanager_p.h"
#include "hxofflineplayer.h"
#include "hxofflineplayer_p.h"
#include "hxplayerconfig.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include "hxhomepageinfo.h"

#include <QNetworkReply>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace playertest;

// Drives a real HxOfflinePlayer against an HTTP server on loopback and checks its status, its
// messages and the requests the server recorded. init() puts the state that tests share (the
// account file, the web API's ticket, the server's routes and its request log) back to a known
// start before each test, so a test may stop the server or leave an account behind. Most tests go
// through signInAs(), which returns while the sign-in is still pending; the outcome arrives
// through the event loop, so it has to be awaited with the QTRY macros.
class TestPlayerSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void onlineSignInSendsTheBodyAndHandsOutTheTicket();
    void secondSignInWhileSigningIsIgnored();
    void refusalWithoutLocalAccountShowsTheMessage();
    void unusableReplyWithoutLocalAccount_data();
    void unusableReplyWithoutLocalAccount();
    void serverDownAfterOnlineSignInSignsInOffline();
    void refusedConnectionEndsEverySignIn();
    void silentServerEndsAtTheTimeout_data();
    void silentServerEndsAtTheTimeout();
    void successWithoutTicketStaysOffline();
    void oneUserIdFilePerUserName();

private:
    std::unique_ptr<HxOfflinePlayer> signInAs(const QString &user, const QString &password);

    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestPlayerSignIn::initTestCase()
{
    // The configuration is set before any kernel exists, and the web API object is created here
    // because init() reaches it through HxWebApi::instance() ahead of the first test.
    configure(m_server, m_dir.filePath("machine-id"));
    QVERIFY(m_server.start());
    new HxWebApi(QCoreApplication::instance());
}

void TestPlayerSignIn::init()
{
    // Without this an account remembered by an earlier test could turn an expected failure into an
    // offline sign-in.
    QFile::remove(accountIni());
    // The HxWebApi object lives as long as the application, so a ticket from the previous test
    // would still be there.
    HxWebApi::instance()->setTicket(QString());
    // Some tests stop the server and do not all start it again.
    if (!m_server.isRunning())
        QVERIFY(m_server.start());
    m_server.clearRoutes();
    m_server.clearRequests();
    // These three routes answer the calls that follow an online sign-in, with empty lists. The
    // login route is left out on purpose: each test that needs one adds its own answer.
    m_server.addRoute("POST", "/api/newapi/ads", reply(QJsonObject {{"banners", QJsonArray()}}));
    m_server.addRoute("POST", "/api/newapi/news", reply(QJsonArray()));
    m_server.addRoute("POST", "/api/newapi/courses.html", reply(QJsonObject {{"sub_courses", QJsonArray()}}));
}

// Opens the user's database first and only then signs in, and hands the kernel over with the
// request still under way. The caller owns the kernel and can attach spies before the reply is
// processed, since no event loop has run yet.
std::unique_ptr<HxOfflinePlayer> TestPlayerSignIn::signInAs(const QString &user, const QString &password)
{
    auto kernel = std::make_unique<HxOfflinePlayer>(QString());
    HxDBManagerPrivate::reopen(user);
    kernel->signIn(user, password);
    return kernel;
}

void TestPlayerSignIn::onlineSignInSendsTheBodyAndHandsOutTheTicket()
{
    m_server.addRoute("POST", "/api/newapi/login.html",
                      reply(QJsonObject {{"ticket", "T-123"}, {"bind_count", 1}, {"binded", true}}));
    auto kernel = signInAs("alice", "pw1");
    // Holds without waiting, because signIn() sets the status before it returns; the reply can
    // only be handled once QTRY_COMPARE spins the event loop.
    QCOMPARE(kernel->status(), HxOfflinePlayer::Signing);
    QTRY_COMPARE(kernel->status(), HxOfflinePlayer::SignedIn);
    QVERIFY(kernel->isOnline());

    // value(0) yields an empty request if none was recorded, so a missing login shows up as a
    // failed comparison instead of an out-of-range access.
    const HxTestHttpRequest login = m_server.requests("POST", "/api/newapi/login.html").value(0);
    QCOMPARE(login.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Compares the whole object, so an extra field fails the test just as a missing one does.
    // "verify" has to be present even though it is empty.
    QCOMPARE(bodyOf(login),
             QJsonObject({{"user_name", "alice"},
                          {"password", "pw1"},
                          {"device_id", HxPlayerConfig::deviceId()},
                          {"device_type", "pc"},
                          {"verify", ""}}));
    QCOMPARE(HxPlayerConfig::deviceId().size(), 32);

    // The follow-up calls go out after the status has changed, so they are awaited before their
    // headers and bodies are read.
    QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/courses.html"), 1);
    QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/news"), 1);
    // Ticket and time travel twice, in the header and in the body, and both copies must agree.
    for (const QString &path : {"/api/newapi/ads", "/api/newapi/courses.html", "/api/newapi/news"}) {
        const HxTestHttpRequest request = m_server.requests("POST", path).value(0);
        const QJsonObject body = bodyOf(request);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("mivon-ticket"), QByteArray("T-123"));
        QCOMPARE(body.value("mivon-ticket").toString(), QString("T-123"));
        QVERIFY(!request.header("mivon-dateTime").isEmpty());
        QCOMPARE(body.value("mivon-dateTime").toString(),
                 QString::fromLatin1(request.header("mivon-dateTime")));
        // The time is a decimal string in milliseconds since the epoch; the test allows it to
        // differ from the current clock by less than 60000 ms, one minute.
        QVERIFY(
            qAbs(body.value("mivon-dateTime").toString().toLongLong() - QDateTime::currentMSecsSinceEpoch())
            < 60000);
    }
    // toString() gives an empty string for a JSON number, so this also requires "recursion" to be
    // sent as the string "1".
    QCOMPARE(
        bodyOf(m_server.requests("POST", "/api/newapi/courses.html").value(0)).value("recursion").toString(),
        QString("1"));
    // A successful online sign-in leaves one group in the account file, named after the user. The
    // offline fallback depends on that entry.
    QSettings ini(accountIni(), QSettings::IniFormat);
    QCOMPARE(ini.childGroups(), QStringList({"alice"}));
}

void TestPlayerSignIn::secondSignInWhileSigningIsIgnored()
{
    // The 400 ms delay keeps the first sign-in pending while the next two calls are made, once
    // with the same user and another password, once with another user.
    m_server.addRoute("POST", "/api/newapi/login.html", reply(QJsonObject {{"ticket", "T"}}).withDelay(400));
    auto kernel = signInAs("carol", "pw");
    kernel->signIn("carol", "other");
    kernel->signIn("dave", "x");
    QCOMPARE(kernel->status(), HxOfflinePlayer::Signing);
    // The ignored calls must not touch the account either: had "dave" been stored, the reply for
    // carol would complete under the wrong name.
    QCOMPARE(kernel->accounts()->username(), QString("carol"));
    QTRY_COMPARE(kernel->status(), HxOfflinePlayer::SignedIn);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/login.html"), 1);
    // One accepted sign-in must lead to one round of follow-up calls, so each count is expected to
    // reach 1.
    QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/news"), 1);
    QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/courses.html"), 1);
}

void TestPlayerSignIn::refusalWithoutLocalAccountShowsTheMessage()
{
    // A well-formed refusal: a code other than zero with a message. Unlike an unusable reply, its
    // own text has to reach errorString().
    m_server.addRoute("POST", "/api/newapi/login.html", reply(QJsonObject(), 17, "wrong password"));
    auto kernel = signInAs("erin", "bad");
    // Attaching the spy after signIn() loses nothing, because the reply is not handled before the
    // event loop runs in the next line.
    QSignalSpy errors(kernel.get(), &HxOfflinePlayer::errorStringChanged);
    QTRY_COMPARE(kernel->status(), HxOfflinePlayer::Unsigned);
    QCOMPARE(kernel->errorString(), QString("wrong password"));
    QCOMPARE(errors.count(), 1);
    // Either form is accepted, no file at all or a file without groups. What matters is that a
    // refused user is not remembered.
    QVERIFY(!QFile::exists(accountIni())
            || QSettings(accountIni(), QSettings::IniFormat).childGroups().isEmpty());
    // Zero counts prove little right after the status change, so the loop runs 50 ms more to let a
    // repeated login or a stray home page call show itself.
    QTest::qWait(50);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/login.html"), 1);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/ads"), 0);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/courses.html"), 0);
}

// Three ways for a reply to be no JSON object: valid JSON of the wrong kind, a body that is not
// JSON, and a connection closed without an answer. All of them must end the same way.
void TestPlayerSignIn::unusableReplyWithoutLocalAccount_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::newRow("array") << HxTestHttpResponse::json(QJsonArray {1, 2});
    QTest::newRow("not json") << HxTestHttpResponse(200, "<html>");
    QTest::newRow("hang-up") << HxTestHttpResponse::hangUp();
}

void TestPlayerSignIn::unusableReplyWithoutLocalAccount()
{
    QFETCH(HxTestHttpResponse, response);
    m_server.addRoute("POST", "/api/newapi/login.html", response);
    auto kernel = signInAs("frank", "pw");
    QTRY_COMPARE(kernel->status(), HxOfflinePlayer::Unsigned);
    // With no local account to fall back on, the user sees this fixed text whatever the cause was.
    QCOMPARE(kernel->errorString(), QString("Invalid format."));
}

void TestPlayerSignIn::serverDownAfterOnlineSignInSignsInOffline()
{
    m_server.addRoute("POST", "/api/newapi/login.html", reply(QJsonObject {{"ticket", "T-9"}}));
    {
        // The online round stores bob's account, which the offline attempts below are checked
        // against. The inner scope destroys this kernel before the server goes away.
        auto kernel = signInAs("bob", "secret");
        QTRY_COMPARE(kernel->status(), HxOfflinePlayer::SignedIn);
        QTRY_COMPARE(m_server.requestCount("POST", "/api/newapi/courses.html"), 1);
    }
    // Clears the ticket the web API object may still hold from the online round, so the offline
    // kernel has to start without one.
    HxWebApi::instance()->setTicket(QString());
    m_server.stop();
    m_server.clearRequests();

    // The fallback still checks the password: a known user with a wrong one is turned away with
    // the same text as an unknown user.
    auto wrong = signInAs("bob", "guess");
    QTRY_COMPARE(wrong->status(), HxOfflinePlayer::Unsigned);
    QCOMPARE(wrong->errorString(), QString("Invalid format."));
    wrong.reset();

    auto kernel = signInAs("bob", "secret");
    // The home page reports its banner download as failed once, with false, so whoever waits for
    // that result gets an answer offline as well.
    QSignalSpy banners(kernel->homepage(), &HxHomepageInfo::downloadBannersResult);
    QTRY_COMPARE(kernel->status(), HxOfflinePlayer::SignedIn);
    QVERIFY(!kernel->isOnline());
    QCOMPARE(kernel->ticket(), QString());
    QCOMPARE(banners.count(), 1);
    QCOMPARE(banners.at(0).at(0).toBool(), false);
    // The server comes back so that a late call would be recorded. The log was cleared after
    // stop(), so a total of zero means the offline kernel sent nothing, even with the service
    // reachable again.
    QVERIFY(m_server.start());
    QTest::qWait(100);
    QCOMPARE(m_server.requestCount(), 0);
}

void TestPlayerSignIn::refusedConnectionEndsEverySignIn()
{
    {
        // Stores kim's account directly, with no sign-in, so the offline path has something to
        // match. The scope ends before the first kernel is built.
        HxAccountManager accounts;
        accounts.setUsername("kim");
        accounts.setPassword("known");
        accounts.updataAccountInfo();
    }
    // The service is down on a host that is up: every connection is refused
    // at once, and each attempt ends, by the local account or with the message.
    // In every other round the deletions the error report left behind run
    // before the reply's finished() comes, as they do when the network
    // thread's two notices reach the GUI thread in two passes of its loop.
    m_server.stop();
    // Four consecutive rounds cover each pairing of known and eager: round 0 is known and eager, 1
    // unknown and eager, 2 known and not eager, 3 unknown and not eager. Forty rounds run each
    // pairing ten times, since the order of the notices varies.
    for (int round = 0; round < 40; ++round) {
        const bool known = round % 2 == 0;
        const bool eager = round % 4 < 2;
        auto kernel = std::make_unique<HxOfflinePlayer>(QString());
        HxDBManagerPrivate::reopen(known ? "kim" : "lee");
        kernel->signIn(known ? "kim" : "lee", known ? "known" : "pw");
        // Relies on the reply being in the kernel's object tree as soon as signIn() returns; the
        // test needs it before the loop delivers the error.
        auto *reply = kernel->findChild<QNetworkReply *>();
        QVERIFY(reply);
        if (eager) {
            // Runs within the emission and after slots that signIn() connected directly, because
            // direct slots are called in connection order. If one of those called deleteLater() on
            // the reply, the reply is destroyed here, and the sign-in has to end without relying
            // on its finished() signal.
            connect(reply, &QNetworkReply::errorOccurred, this,
                    [reply] { QCoreApplication::sendPostedEvents(reply, QEvent::DeferredDelete); });
        }
        // A sign-in that hangs is the failure looked for here, so the message names the round; its
        // remainder by 4 tells which pairing it was.
        QTRY_VERIFY2_WITH_TIMEOUT(kernel->status() != HxOfflinePlayer::Signing,
                                  qPrintable(QString("round %1 still signing").arg(round)), 5000);
        if (known) {
            QCOMPARE(kernel->status(), HxOfflinePlayer::SignedIn);
            QVERIFY(!kernel->isOnline());
        } else {
            QCOMPARE(kernel->status(), HxOfflinePlayer::Unsigned);
            QCOMPARE(kernel->errorString(), QString("Invalid format."));
        }
    }
}

void TestPlayerSignIn::silentServerEndsAtTheTimeout_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::addColumn<bool>("known");
    // The same silence must end in both ways, by the local account or with the message. The
    // stalled body shows that a reply which has begun is subject to the timeout too.
    QTest::newRow("no answer, local account") << HxTestHttpResponse::noAnswer() << true;
    QTest::newRow("no answer, no account") << HxTestHttpResponse::noAnswer() << false;
    QTest::newRow("stalled body") << HxTestHttpResponse::json(QJsonObject {{"code", 0}}).withStallAfter(3)
                                  << false;
}

void TestPlayerSignIn::silentServerEndsAtTheTimeout()
{
    QFETCH(HxTestHttpResponse, response);
    QFETCH(bool, known);
    if (known) {
        HxAccountManager accounts;
        accounts.setUsername("max");
        accounts.setPassword("pw");
        accounts.updataAccountInfo();
    }
    m_server.addRoute("POST", "/api/newapi/login.html", response);
    // signInAs() cannot be used here, because it signs in at once and the shorter timeout has to
    // be set before that.
    auto kernel = std::make_unique<HxOfflinePlayer>(QString());
    HxDBManagerPrivate::reopen("max");
    kernel->setSignInTimeout(400);
    kernel->signIn("max", "pw");
    // The 5000 ms limit is far above the 400 ms timeout, so a slow machine does not fail the test
    // while a sign-in that never ends still does.
    QTRY_VERIFY_WITH_TIMEOUT(kernel->status() != HxOfflinePlayer::Signing, 5000);
    QCOMPARE(kernel->status(), known ? HxOfflinePlayer::SignedIn : HxOfflinePlayer::Unsigned);
    if (!known)
        QCOMPARE(kernel->errorString(), QString("Invalid format."));
    QVERIFY(!kernel->isOnline());
    // Running into the timeout must not lead to a second login request.
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/login.html"), 1);
}

void TestPlayerSignIn::successWithoutTicketStaysOffline()
{
    // The body has neither a code nor a ticket. It still counts as a success, and since gina has
    // no stored account, the sign-in can only come from this reply.
    m_server.addRoute("POST", "/api/newapi/login.html",
                      HxTestHttpResponse::json(QJsonObject {{"msg", "ok"}}));
    auto kernel = signInAs("gina", "pw");
    QTRY_COMPARE(kernel->status(), HxOfflinePlayer::SignedIn);
    QVERIFY(!kernel->isOnline());
    // Without a ticket the follow-up calls must not go out; the wait gives them time to appear if
    // they did.
    QTest::qWait(100);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/ads"), 0);
    QCOMPARE(m_server.requestCount("POST", "/api/newapi/courses.html"), 0);
}

void TestPlayerSignIn::oneUserIdFilePerUserName()
{
    // The first call creates the id and the second must read it back unchanged. QUuid is null for
    // text it cannot parse, so the check on it also covers the format.
    const QString first = HxUserIdFile::readOrCreate("henry");
    QVERIFY(QUuid(first).isNull() == false);
    QCOMPARE(HxUserIdFile::readOrCreate("henry"), first);
    const QString other = HxUserIdFile::readOrCreate("ida");
    QVERIFY(other != first);
    const QFileInfo file(HxUserIdFile::pathFor("henry"));
    QVERIFY(file.isFile());
    // Masking leaves just the bits that must be off: the group may not read the file, others may
    // neither read nor write it.
    QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
             QFile::Permissions());
    QVERIFY(!file.absolutePath().startsWith(QDir::tempPath() + "/")
            || file.absolutePath() != QDir::tempPath());
    // The folder is closed to others as well: no listing, and no entering it to reach a file by
    // name.
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadOther | QFile::ExeOther),
             QFile::Permissions());

    // A link planted under the next name is neither followed nor replaced.
    const QString planted = HxUserIdFile::pathFor("judy");
    const QString target = m_dir.filePath("target");
    // The target does not exist, so the link dangles; writing through it would create the target,
    // which the last check would notice. QFile::link() fails if the name is taken, so "judy" must
    // not be used before this line.
    QVERIFY(QFile::link(target, planted));
    QCOMPARE(HxUserIdFile::readOrCreate("judy"), QString());
    QVERIFY(!QFile::exists(target));
}

// Creates a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestPlayerSignIn)
#include "tst_player_signin.moc"
