// The back-end objects of a UI process against real peers: the core's six
// sources hosted on a fresh local node in this process (this process then
// plays the ready process), the HTTP test server as web API, resolver and
// object storage, and mosquitto. A second UI process shares room and
// contacts through the node.
#include "hxactiveuser.h"
#include "hxaudioplayeradaptor.h"
#include "hxdesktopshare.h"
#include "hxfieldeffectadaptor.h"
#include "hxhistorypassword.h"
#include "hxkerneladaptor.h"
#include "hxkerneladaptor_p.h"
#include "hxkernelreplica.h"
#include "hxkernelreplica_p.h"
#include "hxlessoninfoadaptor.h"
#include "hxliveconfig.h"
#include "hxliveconfig_p.h"
#include "hxliveconfigadaptor.h"
#include "hxliveconfigreplica.h"
#include "hxmasteruser.h"
#include "hxminiappitem.h"
#include "hxnodechannel.h"
#include "hxreadyinfo.h"
#include "hxreadyinfo_p.h"
#include "hxteacherkernel.h"
#include "hxteacherkernel_p.h"
#include "hxvideoplayeradaptor.h"
#include "hxwhitingconfig.h"

#include <hxtestlogcapture.h>

#include <hxencoder.h>
#include <hxlistmodel.h>
#include <hxmqttservice.h>
#include <hxtestbroker.h>
#include <hxtesthttpserver.h>
#include <hxtestmqttclient.h>
#include <hxtestutils.h>
#include <hxwebservice.h>
#include <mvscheduler.h>
#include <mvstandardpaths.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QNetworkProxy>
#include <QProcess>
#include <QRemoteObjectHost>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// The names and secrets are shared by the fake servers and the checks. ClientId serves as the uuid
// sent at sign-in, the broker's user name and part of a topic name. Password, Token and Secret are
// distinctive strings, so secretsNeverLogged() can search the whole log for them without chance
// matches.
const QString UserName = QStringLiteral("teacher1");
const QString Password = QStringLiteral("pw-Secret-1");
const QString Token = QStringLiteral("tok-Secret-xyz");
const QString ClientId = QStringLiteral("{0b5a2c11-7d3e-4f60-9a1b-2c3d4e5f6a7b}");
const QString Room = QStringLiteral("room101");
const QString Endpoint = QStringLiteral("oss-test.invalid");
const QString Bucket = QStringLiteral("lessons");
const QString AccessId = QStringLiteral("AKID-test");
const QString Secret = QStringLiteral("oss-Secret/Key+=");

// Builds the web API's usual answer. The code goes into the JSON body, not into an HTTP status.
// The data key is left out only for an undefined value; QJsonValue() is null, so
// envelope(QJsonValue()) still carries "data": null.
HxTestHttpResponse envelope(const QJsonValue &data, int code = 200, const QString &msg = QString())
{
    QJsonObject object {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (!data.isUndefined())
        object.insert(QStringLiteral("data"), data);
    return HxTestHttpResponse::json(object);
}

// A body that isn't a JSON object gives an empty object, so a comparison on it fails with a
// readable difference.
QJsonObject bodyOf(const HxTestHttpRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The storage service behind the test server: it checks each signature the
// way the service does.
class Storage
{
public:
    // Checks in a fixed order: host, then signature, then the stored object. A wrong host
    // therefore gives 404 whatever its signature, and a PUT with a bad signature stores nothing.
    HxTestHttpResponse handle(const HxTestHttpRequest &request)
    {
        // Requests arrive through the proxy setting with their intended host intact, here
        // "lessons.oss-test.invalid". The bucket is part of the host name and not of the path.
        if (request.header("Host") != (Bucket + QLatin1Char('.') + Endpoint).toUtf8())
            return HxTestHttpResponse(404);
        if (request.header("Authorization") != signature(request))
            return HxTestHttpResponse(403, "<Error><Code>SignatureDoesNotMatch</Code></Error>");
        // Drops the leading slash, so "/monitor/room101.jpg" is kept under "monitor/room101.jpg",
        // the name object() is later asked for.
        const QString name = request.path.mid(1);
        QMutexLocker locker(&m_mutex);
        // A PUT replaces what the name held before. Any other method is treated as a read further
        // down.
        if (request.method == "PUT") {
            m_objects.insert(name, request.body);
            return HxTestHttpResponse(200);
        }
        if (!m_objects.contains(name))
            return HxTestHttpResponse(404);
        // HEAD tells that the object exists but carries no body.
        return HxTestHttpResponse(200, request.method == "HEAD" ? QByteArray() : m_objects.value(name));
    }
    // An unknown name gives an empty array and no error, so a test can poll this until the upload
    // has arrived.
    QByteArray object(const QString &name) const
    {
        QMutexLocker locker(&m_mutex);
        return m_objects.value(name);
    }

private:
    // Rebuilds the text the client has to sign: method, MD5, content type and date, each ended by
    // a line feed, then the resource. For the monitor picture the last part is
    // "/lessons/monitor/room101.jpg": the bucket comes back into the path here although the
    // request has it in the host. The HMAC-SHA1 of that text is sent in Base64 after the access
    // id.
    static QByteArray signature(const HxTestHttpRequest &request)
    {
        const QString text = QString::fromLatin1(request.method) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Content-MD5")) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Content-Type")) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Date")) + QLatin1Char('\n') + QLatin1Char('/') + Bucket
            + request.path;
        return "OSS " + AccessId.toUtf8() + ':'
            + QMessageAuthenticationCode::hash(text.toUtf8(), Secret.toUtf8(), QCryptographicHash::Sha1)
                  .toBase64();
    }

    // Guards m_objects between handle() and object(); mutable because object() is const and still
    // has to lock.
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_objects;
};

// The core's kernel source with the password history it keeps for today.
class KernelSource : public HxKernelAdaptor
{
public:
    // Reads the password file while the source is being built, before remoting is enabled on it.
    // The file must therefore be in place before the constructor runs; initTestCase() writes it
    // first.
    KernelSource(HxKernelAdaptorPrivate *d, QObject *parent)
        : HxKernelAdaptor(*d, parent)
    {
        d->passwordList = HxKernelAdaptorPrivate::loadPasswordHistory(
            MvStandardPaths::dataPath(QStringLiteral("password.utf8.txt")), QDate::currentDate());
    }
};

// Dropping empty parts keeps a trailing line feed from adding an empty entry, so the result can be
// compared with an exact list.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the slots in the order declared, and they build on each other. The failure tests
// use kernels of their own; signInHandsOverWithTheTokenLast() then creates m_kernel, which the
// later tests share along with its room, contacts and broker connection. Tests that change shared
// settings, routes or the active pusher leave a state the next ones depend on. The watchdog test
// stops the broker for good, and the log check comes last so that it covers the output of all the
// others. A new test has to be placed with this in mind.
class tst_ClientUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInFailures_data();
    void signInFailures();
    void droppedSignInComesBack();
    void signInHandsOverWithTheTokenLast();
    void mqttConnectionOnTheBroker();
    void serverStateFromMqtt();
    void roomIdWithPathPartsIsRefused();
    void startTimeLosesOnlyItsSeconds_data();
    void startTimeLosesOnlyItsSeconds();
    void contactsEditAndUpload();
    void twoProcessesShareRoomAndContacts();
    void pushAddressThroughHttpDns();
    void countdownText_data();
    void countdownText();
    void restMutesTheLocalPusher();
    void pusherElsewhereStopsThePush();
    void monitorScreenshotWhilePushing();
    void lessonStartAndEnd();
    void launcherAndUserSwitchGetThePasswordPrivately();
    void passwordHistory();
    void desktopShareTitles();
    void miniAppsAndWhitening();
    void watchdogAfterSixtySecondsWithoutBroker();
    void secretsNeverLogged();

private:
    QStringList brokerLines(const QString &needle) const;
    bool publish(const QString &path, const QJsonObject &data);
    QString launcherRecord() const;

    // Created first in initTestCase(), so that lines logged during the setup are captured as well.
    std::unique_ptr<HxTestLogCapture> m_capture;
    QTemporaryDir m_run;
    HxTestHttpServer m_server;
    Storage m_storage;
    HxTestBroker m_broker;
    // Plays the classroom server: it publishes the room's messages over the broker's anonymous
    // port, while the UI has to use the one with a password.
    std::unique_ptr<HxTestMqttClient> m_server_side;
    // The host and the kernel source are children of this object and need no delete. The sources
    // are kept as pointers so that tests can compare what arrived on the core side with what a
    // replica shows.
    QRemoteObjectHost *m_host = nullptr;
    HxKernelAdaptor *m_kernelSource = nullptr;
    HxLiveConfigAdaptor *m_liveSource = nullptr;
    QUrl m_url;
    std::unique_ptr<HxTeacherKernel> m_kernel;
    // Names of the sign-in properties in the order in which their changes reach the source;
    // cleared before the sign-in that is checked.
    QStringList m_writes;
};

// The environment variables are set before paths, settings and web objects are first used below.
// After that come the servers and their routes, the files the sources and the kernel read, the
// node with its sources, and last the replicas that connect to it.
void tst_ClientUi::initTestCase()
{
    m_capture.reset(new HxTestLogCapture);
    QVERIFY(m_run.isValid());
    const QString stage = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows");
    // The program that records how it was started. Checking for it here makes a missing stage fail
    // at once and not much later in the launcher test.
    QVERIFY(QFileInfo::exists(stage + QStringLiteral("/ruZuzevide.exe")));
    qputenv("HX_SCHEDULER_RUN", m_run.path().toUtf8());
    qputenv("HX_ROOT_PATH", stage.toUtf8());
    // The server's URL and port are read here and again below although start() comes later, so
    // this relies on the port being settled by now.
    qputenv("HX_WEB_BASE_URL", m_server.url(QStringLiteral("/")).toString().toUtf8());
    qputenv("HX_HTTPDNS_SERVER", QStringLiteral("127.0.0.1:%1").arg(m_server.port()).toUtf8());
    qputenv("HX_HTTPDNS_ACCOUNT", "123456");
    qputenv("HX_LAUNCHER_RECORD", m_run.filePath(QStringLiteral("launcher.txt")).toUtf8());

    // Storage host names are made up; the test server sees where each
    // request was meant to go.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), m_server.port()));
    // Catches any method and path. The API routes added below have to win over it; a request that
    // reaches Storage for some other host is answered with 404.
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_storage.handle(request); });
    // The broker accepts the client id as user name and the token, with "bearer " in front, as
    // password. The MQTT connection can thus succeed only once the sign-in has delivered the
    // token.
    m_broker.addUser(ClientId, QStringLiteral("bearer ") + Token);
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_server_side.reset(new HxTestMqttClient(QStringLiteral("classroom-server")));
    QCOMPARE(m_server_side->connectToBroker(m_broker.anonymousPort()), 0);

    // The port given out is the one that asks for a password. It is a number here and is expected
    // as text in the source's mqttPort(); "files.invalid" is expected back as ossDomainName().
    const QJsonObject config {{QStringLiteral("mqtt"),
                               QJsonObject {{QStringLiteral("host"), hxtest::loopbackHost()},
                                            {QStringLiteral("port"), m_broker.passwordPort()}}},
                              {QStringLiteral("alioss"),
                               QJsonObject {{QStringLiteral("endPoint"), Endpoint},
                                            {QStringLiteral("accessId"), AccessId},
                                            {QStringLiteral("bucketName"), Bucket},
                                            {QStringLiteral("accessSecret"), Secret},
                                            {QStringLiteral("host"), QStringLiteral("files.invalid")}}}};
    m_server.addRoute("GET", QStringLiteral("/api/v1/get_config"), envelope(config));
    // The role "Host" has to come out as HxMasterUser::Compere, and room_num names the room that
    // the MQTT topics and the screenshot's name are built from.
    m_server.addRoute("GET", QStringLiteral("/api/v1/users/") + ClientId,
                      envelope(QJsonObject {{QStringLiteral("role"), QStringLiteral("Host")},
                                            {QStringLiteral("nickname"), QStringLiteral("Ms Li")},
                                            {QStringLiteral("room_num"), Room},
                                            {QStringLiteral("phone"), QStringLiteral("13800000000")}}));
    // Status 1 is expected as Opened, and is_banned 0 below as Unbanned.
    m_server.addRoute("GET", QStringLiteral("/api/v1/room_status"), envelope(QJsonObject {{"status", 1}}));
    m_server.addRoute("GET", QStringLiteral("/api/v1/banned_status"),
                      envelope(QJsonObject {{"is_banned", 0}}));
    m_server.addRoute("GET", QStringLiteral("/api/v1/room_info"),
                      envelope(QJsonObject {{"room_num", Room},
                                            {"room_name", "Physics"},
                                            {"start_time", "2026-12-27 19:30:00"},
                                            {"end_time", "2026-12-27 21:00:00"},
                                            {"allow_recording", 1},
                                            {"pusher", ""}}));
    m_server.addRoute(
        "GET", QStringLiteral("/api/v1/room_mails"),
        envelope(QJsonArray {
            QJsonObject {
                {"id", 1}, {"name", "Wang"}, {"room_num", Room}, {"phone", "111"}, {"identity", "4"}},
            QJsonObject {
                {"id", 2}, {"name", "Zhao"}, {"room_num", Room}, {"phone", "222"}, {"identity", "3"}}}));
    // The cloud disk and the promotion info read the room's once the user is
    // known.
    m_server.addRoute("GET", QStringLiteral("/api/v1/room_files"), envelope(QJsonArray()));
    m_server.addRoute("GET", QStringLiteral("/api/v1/operation_info"), envelope(QJsonObject()));
    m_server.addRoute("GET", QStringLiteral("/api/v1/push"),
                      envelope(QJsonObject {{"rtmp", "rtmp://push.example/app/s?auth_key=k3y-push"},
                                            {"vhost", "push.example"},
                                            {"format", "rtmp://%s/app/s?auth_key=k3y-push"}}));
    m_server.addRoute("GET", QStringLiteral("/api/v1/pull"),
                      envelope(QJsonObject {{"rtmp", "rtmp://pull.example/app/s?auth_key=k3y-pull"}}));
    // The resolver's answer carries things that are not addresses.
    m_server.addRoute(
        "GET", QStringLiteral("/123456/d"),
        HxTestHttpResponse::json(QJsonObject {
            {"host", "push.example"}, {"ips", QJsonArray {"evil.example/x", "::1", "1.2.3.4", "5.6.7.8"}}}));
    // These paths only have to accept a PUT; the tests look at how often and with what body they
    // were called. Some of them have a GET route too, so routes are told apart by method as well
    // as path.
    for (const char *path : {"/api/v1/room_status_online", "/api/v1/room_status_down",
                             "/api/v1/banned_status", "/api/v1/room_rest_status", "/api/v1/room_info"})
        m_server.addRoute("PUT", QLatin1String(path), envelope(QJsonValue()));
    m_server.addRoute("POST", QStringLiteral("/api/v1/room_mails_multiple"), envelope(QJsonValue()));
    QVERIFY(m_server.start());

    // The core keeps today's room passwords; the history reads them once.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The first entry's password contains a comma, so "room7,p,w,<time>" splits into four parts,
    // while "room1,pw1,<time>" has the expected three. passwordHistory() relies on just the second
    // one being listed. The date has to be today's, since the history is loaded for the current
    // date.
    QVERIFY(hxtest::writeFile(
        MvStandardPaths::dataPath(QStringLiteral("password.utf8.txt")),
        (hxEncode(QStringLiteral("room7,p,w,") + today + QStringLiteral(" 09:00:00")) + '\n'
         + hxEncode(QStringLiteral("room1,pw1,") + today + QStringLiteral(" 08:00:00")) + '\n')
            .toUtf8()));
    // A client id kept from an earlier sign-in of this user.
    QVERIFY(hxtest::writeFile(MvStandardPaths::tempPath(HxTeacherKernelPrivate::clientIdFileName(UserName)),
                              ClientId.toLatin1()));
    // Switched on before the first sign-in, so that the push address fetched after it already goes
    // through the resolver.
    MvScheduler::settings()->setValue(QStringLiteral("live/httpdns"), true);

    m_host = new QRemoteObjectHost(this);
    // The process id as eight hex digits keeps the node's name apart from that of another run on
    // the same machine: process 4660 gives "local:live.00001234".
    m_url = QUrl(QStringLiteral("local:live.%1")
                     .arg(quint32(QCoreApplication::applicationPid()), 8, 16, QLatin1Char('0')));
    // The node listens and has all six sources enabled before bootstrap() connects to it as a
    // client.
    QVERIFY(HxNodeChannel::listen(m_host, m_url));
    m_kernelSource = new KernelSource(new HxKernelAdaptorPrivate(nullptr), this);
    QVERIFY(m_host->enableRemoting(m_kernelSource));
    QVERIFY(m_host->enableRemoting(new HxLessonInfoAdaptor(m_kernelSource)));
    m_liveSource = new HxLiveConfigAdaptor(m_kernelSource);
    QVERIFY(m_host->enableRemoting(m_liveSource));
    QVERIFY(m_host->enableRemoting(new HxAudioPlayerAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(new HxFieldEffectAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(new HxVideoPlayerAdaptor(m_kernelSource)));
    // From here on this process holds both ends: sources on the host and replicas that reach them
    // through the local node. A write on one side shows up on the other only after the event loop
    // has run, which is why the tests wait with QTRY_ macros after most writes.
    QVERIFY(HxKernelReplicaPrivate::bootstrap(0x73, {QStringLiteral("--host-url"), m_url.toString()}));
    // Until a replica is initialized it holds default values, so no test may start before this.
    QTRY_VERIFY(HxLiveConfigReplica::instance()->isInitialized());
    // The order in which the source sees the sign-in writes.
    connect(m_kernelSource, &HxKernelAdaptor::usernameChanged, this, [this] { m_writes << "username"; });
    connect(m_kernelSource, &HxKernelAdaptor::passwordChanged, this, [this] { m_writes << "password"; });
    connect(m_kernelSource, &HxKernelAdaptor::useridChanged, this, [this] { m_writes << "userid"; });
    connect(m_kernelSource, &HxKernelAdaptor::accessTokenChanged, this,
            [this] { m_writes << "accessToken"; });
}

// The kernel goes while the host, the sources and the web server still exist; the members and
// children are destroyed after this slot.
void tst_ClientUi::cleanupTestCase()
{
    m_kernel.reset();
    m_server_side.reset();
}

// Filters by plain substring on the log as it is now, so it can be polled. The log keeps growing
// over a broker restart: a line seen once before the restart counts two after it.
QStringList tst_ClientUi::brokerLines(const QString &needle) const
{
    return lines(m_broker.log()).filter(needle);
}

// Wraps the data the way the room's messages are sent, with a path that selects the handler, and
// publishes it on the room's sys_ topic. True says nothing about the UI having handled the
// message, so callers wait for its effect afterwards.
bool tst_ClientUi::publish(const QString &path, const QJsonObject &data)
{
    const QJsonObject message {{QStringLiteral("path"), path}, {QStringLiteral("data"), data}};
    return m_server_side->publish(QStringLiteral("sys_") + Room, QJsonDocument(message).toJson(), 2);
}

// Reads the file afresh each time, so tests can poll it while the started program is still
// writing. They delete it between two starts, otherwise the old record would satisfy the next
// wait.
QString tst_ClientUi::launcherRecord() const
{
    return QString::fromUtf8(hxtest::readFile(m_run.filePath(QStringLiteral("launcher.txt"))));
}

// Each row holds the server's code, its message and the text the user should see. A 401 shows a
// fixed text whatever the server says; the 403, 500 and 800 rows show the server's own message,
// even an empty one; 900 without a message falls back to the network text.
void tst_ClientUi::signInFailures_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("401") << 401 << "unauthorised"
                         << "Pelease type the correct password";
    QTest::newRow("403 without text") << 403 << ""
                                      << "";
    QTest::newRow("500 with text") << 500 << "server down"
                                   << "server down";
    QTest::newRow("900 without text") << 900 << ""
                                      << "Network is unstable, please try again later.";
    QTest::newRow("800 with text") << 800 << "bad data"
                                   << "bad data";
}

// Uses a kernel of its own for each row, so that no state carries over from one failure to the
// next.
void tst_ClientUi::signInFailures()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Each row sets the same route again and relies on the newest answer being used.
    m_server.addRoute("POST", QStringLiteral("/api/v1/users"), envelope(QJsonValue(), code, message));
    HxTeacherKernel kernel;
    // A text left from before makes the 403 row meaningful: the empty message has to replace it.
    kernel.setErrorString(QStringLiteral("before"));
    QSignalSpy status(&kernel, &HxTeacherKernel::statusChanged);
    kernel.signIn(UserName, Password);
    QCOMPARE(kernel.status(), HxTeacherKernel::Signing);
    // Two changes: Unsigned to Signing, which happens inside signIn(), and back to Unsigned when
    // the answer arrives.
    QTRY_COMPARE(status.count(), 2);
    QCOMPARE(kernel.status(), HxTeacherKernel::Unsigned);
    QCOMPARE(kernel.errorString(), shown);
    // A failed sign-in must not leave a token in the shared kernel, since the token is what
    // completes the hand-over.
    QCOMPARE(HxKernelReplica::instance()->accessToken(), QString());
}

// Covers the two cases in which no answer will ever come for the kernel's own request: credentials
// that are not sent at all, and a request that the web service drops because another is in flight.
void tst_ClientUi::droppedSignInComesBack()
{
    m_server.clearRequests();
    {
        // Empty credentials never reach the server and leave no Signing.
        HxTeacherKernel kernel;
        kernel.signIn(UserName, QString());
        QCOMPARE(kernel.status(), HxTeacherKernel::Unsigned);
        QCOMPARE(kernel.errorString(), QStringLiteral("Pelease type the correct password"));
    }
    // Another sign-in in flight makes the web service drop the kernel's.
    m_server.addRoute("POST", QStringLiteral("/api/v1/users"),
                      envelope(QJsonValue(), 401, "late").withDelay(2500));
    // Saved because signInGuardMs is static and would stay short for the later tests. With 500 ms
    // the guard fires well before the answer that is held back for 2500 ms, so the Unsigned seen
    // within 2 seconds comes from the guard and not from the server.
    const int guard = HxTeacherKernelPrivate::signInGuardMs;
    HxTeacherKernelPrivate::signInGuardMs = 500;
    {
        HxTeacherKernel kernel;
        // Goes straight to the web service, so this request is the one in flight when the kernel
        // tries its own.
        HxWebService::instance()->signIn(QStringLiteral("other"), QStringLiteral("x"));
        kernel.signIn(UserName, Password);
        QCOMPARE(kernel.status(), HxTeacherKernel::Signing);
        QTRY_COMPARE_WITH_TIMEOUT(kernel.status(), HxTeacherKernel::Unsigned, 2000);
        QCOMPARE(kernel.errorString(), QStringLiteral("Network is unstable, please try again later."));
        // The other caller's late answer still lands here.
        QTRY_COMPARE_WITH_TIMEOUT(kernel.errorString(), QStringLiteral("Pelease type the correct password"),
                                  5000);
    }
    HxTeacherKernelPrivate::signInGuardMs = guard;
    // Just the direct call reached the server: neither the empty password nor the dropped sign-in
    // produced a request.
    QCOMPARE(m_server.requestCount("POST", QStringLiteral("/api/v1/users")), 1);
}

// Creates the kernel that the remaining tests use and follows one successful sign-in: request,
// client id, hand-over to the core and the web data fetched afterwards.
void tst_ClientUi::signInHandsOverWithTheTokenLast()
{
    m_server.addRoute("POST", QStringLiteral("/api/v1/users"),
                      envelope(QJsonObject {{QStringLiteral("access_token"), Token}}));
    m_server.clearRequests();
    m_writes.clear();
    m_kernel.reset(new HxTeacherKernel);
    // instance() has to name this kernel and none of those created and destroyed by the earlier
    // tests.
    QCOMPARE(HxTeacherKernel::instance(), m_kernel.get());
    // Attached before signing in, so that the first banned status read from the server is counted
    // too.
    QSignalSpy banned(m_kernel.get(), &HxTeacherKernel::bannedStatusChanged);
    m_kernel->signIn(UserName, Password);
    m_kernel->signIn(UserName, Password); // in flight: nothing more
    QTRY_COMPARE(m_kernel->status(), HxTeacherKernel::SignedIn);
    QCOMPARE(m_server.requestCount("POST", QStringLiteral("/api/v1/users")), 1);
    const QJsonObject body = bodyOf(m_server.requests("POST", QStringLiteral("/api/v1/users")).first());
    // The uuid comes from the file written in initTestCase(); a newly made id would not match the
    // broker's user or the user route.
    QCOMPARE(body.value("uuid").toString(), ClientId);
    QCOMPARE(body.value("nickname").toString(), UserName);

    // The client id file stays as it was, in the private temporary folder.
    const QFileInfo folder(MvStandardPaths::tempPath());
    // Qt reports the current user's rights in the User bits in addition to the Owner bits. Masking
    // the User bits leaves exactly rwx for the owner, so any right for group or others makes this
    // fail.
    QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(hxtest::readFile(MvStandardPaths::tempPath(HxTeacherKernelPrivate::clientIdFileName(UserName))),
             ClientId.toLatin1());

    QTRY_COMPARE(m_writes.size(), 4);
    // The token has to come last: whoever waits for it can then count on user name, password and
    // id being there already. Comparing the whole list also catches a property written twice or
    // out of turn.
    QCOMPARE(m_writes, QStringList({"username", "password", "userid", "accessToken"}));
    QCOMPARE(m_kernelSource->accessToken(), Token);
    QCOMPARE(m_kernelSource->userid(), ClientId);

    QTRY_VERIFY(m_kernel->webDatasDone());
    // The configuration is fetched after the sign-in and shared through the node, so this waits;
    // the storage values below come from the same answer.
    QTRY_COMPARE(m_kernelSource->mqttPort(), QString::number(m_broker.passwordPort()));
    QCOMPARE(m_kernelSource->ossAccessSecret(), Secret);
    QCOMPARE(m_kernelSource->ossDomainName(), QStringLiteral("files.invalid"));
    QTRY_COMPARE(m_kernel->activeUser()->userId(), ClientId);
    QCOMPARE(m_kernel->activeUser()->nickName(), QStringLiteral("Ms Li"));
    QCOMPARE(m_kernel->activeUser()->userRole(), HxMasterUser::Compere);
    QTRY_COMPARE(m_kernel->roomStatus(), HxTeacherKernel::Opened);
    QTRY_COMPARE(m_kernel->bannedStatus(), HxTeacherKernel::Unbanned);
    // One signal for the first value read from the server, none for repeated reads of the same
    // state.
    QCOMPARE(banned.count(), 1);

    // A different user name keeps a different id.
    const QString other = MvStandardPaths::tempPath(HxTeacherKernelPrivate::clientIdFileName("teacher2"));
    QVERIFY(other != MvStandardPaths::tempPath(HxTeacherKernelPrivate::clientIdFileName(UserName)));
}

void tst_ClientUi::mqttConnectionOnTheBroker()
{
    // The room information arrived, was shared and opened the connection.
    QTRY_COMPARE(m_kernel->readyInfo()->roomId(), Room);
    QTRY_COMPARE(m_kernelSource->roomid(), Room);
    // The MQTT client id joins user and room, "{...}@room101", while the user name is the bare id.
    const QString clientId = ClientId + QLatin1Char('@') + Room;
    // Mosquitto's own log format: p2 stands for MQTT 3.1.1, c0 for a session that is not clean,
    // k30 for a keep-alive of 30 seconds, and u for the user name.
    const QString connect = QStringLiteral("as %1 (p2, c0, k30, u'%2')").arg(clientId, ClientId);
    QTRY_VERIFY2_WITH_TIMEOUT(brokerLines(connect).size() == 1, qPrintable(m_broker.log()), 10000);
    const QStringList topics {QStringLiteral("chat_") + Room, QStringLiteral("manage_") + Room,
                              QStringLiteral("sys_") + Room, ClientId + QLatin1Char('_') + Room};
    // Mosquitto logs a subscription as client id, QoS and topic, so the 2 in the searched text
    // means that each of the four topics is subscribed with QoS 2.
    for (const QString &topic : topics)
        QTRY_COMPARE(brokerLines(clientId + QStringLiteral(" 2 ") + topic).size(), 1);

    // The UI has to reconnect and subscribe again by itself. The log is cumulative, so one more of
    // each line makes two.
    QVERIFY(m_broker.restart());
    QTRY_VERIFY2_WITH_TIMEOUT(brokerLines(connect).size() == 2, qPrintable(m_broker.log()), 20000);
    for (const QString &topic : topics)
        QTRY_COMPARE(brokerLines(clientId + QStringLiteral(" 2 ") + topic).size(), 2);
    // The test's own client is reconnected by hand; publish() in the following tests depends on
    // it.
    QCOMPARE(m_server_side->connectToBroker(m_broker.anonymousPort()), 0);
}

// Sends the room's messages one kind at a time and checks the state they lead to, including
// messages that must change nothing.
void tst_ClientUi::serverStateFromMqtt()
{
    HxReadyInfo *room = m_kernel->readyInfo();
    QSignalSpy updated(room, &HxReadyInfo::roomInfoUpdated);
    // The uuid tells who made the change. An update from someone else is applied and announced
    // with roomInfoUpdated.
    QVERIFY(publish("live/room_info_update",
                    {{"uuid", "{another}"}, {"room_name", "Chemistry"}, {"online_num", 5}}));
    QTRY_COMPARE(room->roomName(), QStringLiteral("Chemistry"));
    QCOMPARE(room->onlineNum(), 5);
    QCOMPARE(updated.count(), 1);
    // With the user's own uuid the data is still applied, but the count stays at 1: the user isn't
    // notified of a change of their own.
    QVERIFY(publish("live/room_info_update", {{"uuid", ClientId}, {"remark", "mine"}}));
    QTRY_COMPARE(room->remark(), QStringLiteral("mine"));
    QCOMPARE(updated.count(), 1);

    // A number without a known status maps to Unknown rather than keeping the old status.
    QVERIFY(publish("live/room_status_update", {{"status", 7}}));
    QTRY_COMPARE(m_kernel->roomStatus(), HxTeacherKernel::Unknown);
    // An update without a status is sent between two others; the next one still has to be handled.
    QVERIFY(publish("live/room_status_update", {}));
    QVERIFY(publish("live/room_status_update", {{"status", 2}}));
    QTRY_COMPARE(m_kernel->roomStatus(), HxTeacherKernel::InClass);
    // Anyone in the room may publish on chat_: room state heard there is
    // not the server's and changes nothing.
    for (const char *path : {"live/room_status_update", "live/online_number_update"}) {
        const QJsonObject forged {{"path", path}, {"data", QJsonObject {{"status", 7}, {"online_num", 99}}}};
        QVERIFY(m_server_side->publish(QStringLiteral("chat_") + Room, QJsonDocument(forged).toJson(), 2));
    }
    // Sent after the messages on chat_, this number also serves as a marker: once 13 shows up, the
    // status is looked at again and must still be InClass, and the 99 must not have stuck.
    QVERIFY(publish("live/online_number_update", {{"online_num", 13}}));
    QTRY_COMPARE(room->onlineNum(), 13);
    QCOMPARE(m_kernel->roomStatus(), HxTeacherKernel::InClass);

    QTRY_COMPARE(room->masterUsers()->rowCount(), 2);
    QVERIFY(publish("live/room_mails_add", {{"id", 9}, {"name", "Sun"}, {"identity", 4}}));
    QTRY_COMPARE(room->masterUsers()->rowCount(), 3);
    // Keeps the item itself, not a copy of its data, so the check after the update shows that the
    // existing contact was changed in place. It must not be used after the delete message below.
    auto *added
        = room->masterUsers()->index(2).data(Internals::HxListModel::ModelDataRole).value<HxMasterUser *>();
    QCOMPARE(added->userRole(), HxMasterUser::Unknown); // a number, not the role's text
    // Same id, so the contact is renamed and the row count stays at 3.
    QVERIFY(publish("live/room_mails_update", {{"id", 9}, {"name", "Sun Li"}, {"identity", "5"}}));
    QTRY_COMPARE(added->nickName(), QStringLiteral("Sun Li"));
    QCOMPARE(room->masterUsers()->rowCount(), 3);
    QVERIFY(publish("live/room_mails_delete", {{"id", 9}}));
    QTRY_COMPARE(room->masterUsers()->rowCount(), 2);
    QVERIFY(publish("live/online_number_update", {{"online_num", 12}}));
    QTRY_COMPARE(room->onlineNum(), 12);
}

// The room id goes into topic names and the storage path, so ids with path parts must not be taken
// over from a message.
void tst_ClientUi::roomIdWithPathPartsIsRefused()
{
    HxReadyInfo *room = m_kernel->readyInfo();
    QSignalSpy changed(room, &HxReadyInfo::roomIdChanged);
    // Each message also sets area to the same text. That field is accepted, so area reading "..",
    // the last value sent, shows that the messages were handled and the id alone was refused.
    for (const char *bad : {"../etc", "a/b", ".."})
        QVERIFY(publish("live/room_info_update", {{"room_num", bad}, {"area", bad}}));
    QTRY_COMPARE(room->area(), QStringLiteral(".."));
    QCOMPARE(room->roomId(), Room);
    QCOMPARE(changed.count(), 0);
    // A refused value can't be waited for. The pause gives a wrong write time to travel through
    // the node before the source is checked.
    QTest::qWait(200);
    QCOMPARE(m_kernelSource->roomid(), Room);
}

// The second row is the one to watch: cutting at the last colon would turn "2026-12-27 19:30" into
// "2026-12-27 19". Seconds may be removed only when they are there, and a bare date stays whole.
void tst_ClientUi::startTimeLosesOnlyItsSeconds_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("seconds") << "2026-12-27 19:30:00"
                             << "2026-12-27 19:30";
    QTest::newRow("no seconds") << "2026-12-27 19:30"
                                << "2026-12-27 19:30";
    QTest::newRow("no time") << "2026-12-27"
                             << "2026-12-27";
}

void tst_ClientUi::startTimeLosesOnlyItsSeconds()
{
    QFETCH(QString, server);
    QFETCH(QString, shown);
    QCOMPARE(HxReadyInfoPrivate::withoutSeconds(server), shown);
}

// Follows one round of editing. masterUsers() is the full list, in which a server contact marked
// for deletion still counts, while contactModel() no longer shows it.
void tst_ClientUi::contactsEditAndUpload()
{
    HxReadyInfo *room = m_kernel->readyInfo();
    // The cast holds because the list's items are HxMasterUser objects; it gives access to size()
    // and at().
    auto *users = static_cast<HxListModel<HxMasterUser> *>(room->masterUsers());
    QCOMPARE(users->size(), 2);
    QSignalSpy modified(room, &HxReadyInfo::contactsModifiedChanged);
    QSignalSpy finished(room, &HxReadyInfo::updateContactFinished);
    room->updateContacts(); // nothing edited: nothing sent
    QCOMPARE(finished.count(), 0);

    // Contact 1 is known to the server, so it has to stay in the full list until the deletion is
    // uploaded: 2 entries there, 1 in the visible model.
    room->deleteContact(QStringLiteral("1"));
    QVERIFY(room->contactsModified());
    QCOMPARE(users->size(), 2);
    QCOMPARE(room->contactModel()->rowCount(), 1);
    room->addContact(HxMasterUser::Student, QStringLiteral("Qian"), QStringLiteral("333"));
    // 7 is not a known role; it has to reach the server as identity "-1" in the expected body
    // below.
    room->addContact(7, QStringLiteral("Odd"), QStringLiteral("444"));
    QCOMPARE(users->size(), 4);
    const QString firstNew = users->at(2)->userId();
    // A contact the server has never seen is removed outright, taking the list from 4 to 3, and
    // must appear in neither list of the upload.
    room->deleteContact(firstNew);
    QCOMPARE(users->size(), 3);
    // After the removal the entry at index 2 is "Odd". Its sequence id is made at run time, so it
    // is read here and put into the expected body.
    const QString sequence = users->at(2)->sequenceId();

    m_server.clearRequests();
    room->updateContacts();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("success"));
    const QJsonObject expected
        = QJsonDocument::fromJson(
              QStringLiteral("{\"addlist\":[{\"name\":\"Odd\",\"phone\":\"444\",\"room_num\":\"room101\","
                             "\"identity\":\"-1\",\"sequenceId\":\"%1\"}],\"dellist\":[{\"id\":\"1\"}]}")
                  .arg(sequence)
                  .toUtf8())
              .object();
    // Comparing the whole object catches extra keys and entries as well, such as the contact that
    // was added and deleted again.
    QCOMPARE(bodyOf(m_server.lastRequest()), expected);
    QCOMPARE(users->size(), 3); // the server's messages bring the new list

    // Drops the added contact and takes back the deletion mark, so both the full list and the
    // visible model are at 2 again.
    room->cancelEditContact();
    QCOMPARE(users->size(), 2);
    QCOMPARE(room->contactModel()->rowCount(), 2);
    QVERIFY(!room->contactsModified());
    // One change when the first edit was made and one on the way back to unmodified; the edits in
    // between did not signal again.
    QCOMPARE(modified.count(), 2);
}

// Starts the peer against the same node, lets this process fetch new room data and checks that the
// peer prints it.
void tst_ClientUi::twoProcessesShareRoomAndContacts()
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without the web address the peer has no route to the test server, so the room and contacts
    // it prints have to come through the node.
    environment.remove(QStringLiteral("HX_WEB_BASE_URL"));
    peer.setProcessEnvironment(environment);
    peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_client_ui_peer"),
               {QStringLiteral("--host-url"), m_url.toString()});
    QVERIFY(peer.waitForStarted());
    QByteArray output;
    // Output arrives in pieces, so it is collected over all calls. The searched texts end in a
    // line feed to keep a half-printed line, such as "contacts 3" of "contacts 30", from matching.
    auto seen = [&](const QByteArray &line) {
        output += peer.readAllStandardOutput();
        return output.contains(line);
    };
    QTRY_VERIFY_WITH_TIMEOUT(seen("ready\n"), 10000);

    // The new name and the third contact differ from what the node already shares, so stale data
    // can't pass the checks below.
    m_server.addRoute("GET", QStringLiteral("/api/v1/room_info"),
                      envelope(QJsonObject {{"room_num", Room}, {"room_name", "Biology"}, {"pusher", ""}}));
    m_server.addRoute("GET", QStringLiteral("/api/v1/room_mails"),
                      envelope(QJsonArray {QJsonObject {{"id", 1}, {"name", "Wang"}},
                                           QJsonObject {{"id", 2}, {"name", "Zhao"}},
                                           QJsonObject {{"id", 3}, {"name", "Zhou"}}}));
    m_kernel->readyInfo()->requestRoomInfo();
    m_kernel->readyInfo()->requestAddressBookInfo();
    QTRY_VERIFY2_WITH_TIMEOUT(seen("room room101 Biology\n"), output.constData(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(seen("contacts 3\n"), output.constData(), 10000);
    QTRY_COMPARE(m_kernel->readyInfo()->roomName(), QStringLiteral("Biology"));
    QTRY_COMPARE(m_kernel->readyInfo()->masterUsers()->rowCount(), 3);
    peer.terminate();
    QVERIFY(peer.waitForFinished());
}

// Checks the address produced at sign-in first, then starts over from an empty address, with a
// valid one, and with the resolver switched off.
void tst_ClientUi::pushAddressThroughHttpDns()
{
    // The kernel's user read started both requests; the resolver's answer
    // replaced the plain address with its first IPv4 address.
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    QTRY_COMPARE(m_liveSource->livePushUrl(), QUrl(QStringLiteral("rtmp://1.2.3.4/app/s?auth_key=k3y-push")));
    // Only the push address is replaced; the pull address keeps its host name.
    QCOMPARE(m_liveSource->livePullUrl(), QUrl(QStringLiteral("rtmp://pull.example/app/s?auth_key=k3y-pull")));
    QTRY_COMPARE(live->livePushUrl(), QUrl(QStringLiteral("rtmp://1.2.3.4/app/s?auth_key=k3y-push")));
    // Again from an empty address: one push request, one lookup, the
    // same first address.
    m_server.clearRequests();
    live->setLivePushUrl(QUrl());
    // The cleared value has to come back through the node first. Otherwise initialize() would
    // still see a valid address and skip the request.
    QTRY_VERIFY(!live->livePushUrl().isValid());
    m_kernel->liveConfig()->initialize();
    // The second call comes while the first is in flight and must not start another request, which
    // the counts of 1 below confirm.
    m_kernel->liveConfig()->initialize();
    QTRY_COMPARE(live->livePushUrl(), QUrl(QStringLiteral("rtmp://1.2.3.4/app/s?auth_key=k3y-push")));
    QTRY_COMPARE(m_server.requestCount("GET", QStringLiteral("/123456/d")), 1);
    QCOMPARE(m_server.requestCount("GET", QStringLiteral("/api/v1/push")), 1);
    const QList<HxTestHttpRequest> lookups = m_server.requests("GET", QStringLiteral("/123456/d"));
    QCOMPARE(lookups.size(), 1);
    QCOMPARE(lookups.first().query.queryItemValue(QStringLiteral("host")), QStringLiteral("push.example"));
    // The resolver is a separate service and must not receive the user's token.
    QVERIFY(!lookups.first().hasHeader("Authorization"));

    // Valid addresses in the replica: only the skip is logged.
    const int pushes = m_server.requestCount("GET", QStringLiteral("/api/v1/push"));
    m_kernel->liveConfig()->initialize();
    m_kernel->liveConfig()->initialize();
    QTest::qWait(300);
    QCOMPARE(m_server.requestCount("GET", QStringLiteral("/api/v1/push")), pushes);
    QVERIFY(m_capture->text().contains(QStringLiteral("Skip requestPushUrl();")));

    // With the setting off the plain address stays and nobody is asked.
    MvScheduler::settings()->setValue(QStringLiteral("live/httpdns"), false);
    m_server.clearRequests();
    live->setLivePushUrl(QUrl());
    QTRY_VERIFY(!live->livePushUrl().isValid());
    m_kernel->liveConfig()->initialize();
    QTRY_COMPARE(live->livePushUrl(), QUrl(QStringLiteral("rtmp://push.example/app/s?auth_key=k3y-push")));
    QTest::qWait(300);
    QCOMPARE(m_server.requestCount("GET", QStringLiteral("/123456/d")), 0);
    QVERIFY(m_capture->text().contains(QStringLiteral("httpdns disabled")));
    MvScheduler::settings()->setValue(QStringLiteral("live/httpdns"), true);

    // The addresses carry the stream keys: the logs (ready and core side,
    // files others can read) name the addresses without them.
    const QString log = m_capture->text();
    for (const char *line : {"live push url: rtmp://1.2.3.4/app/s\n", "live push url: rtmp://push.example/app/s\n",
                             "live pull url: rtmp://pull.example/app/s\n", "set livePushUrl: rtmp://1.2.3.4/app/s\n",
                             "set livePullUrl: rtmp://pull.example/app/s\n"})
        QVERIFY2(log.contains(QLatin1String(line)), line);
    // Both stream keys begin with "k3y-", so one search covers the push and the pull address.
    QVERIFY(!log.contains(QLatin1String("k3y-")));

    // The resolved text is put into a URL as the host, so just four decimal parts from 0 to 255
    // may pass: a path, a leading space, a fifth part or 256 has to be refused.
    for (const char *address : {"1.2.3.4", "10.0.0.7", "255.255.255.255"})
        QVERIFY2(HxLiveConfigPrivate::isIpv4Literal(QLatin1String(address)), address);
    for (const char *text :
         {"1.2.3", "1.2.3.4.5", "1.2.3.256", "::1", "a.b.c.d", "1.2.3.4/x", " 1.2.3.4", ""})
        QVERIFY2(!HxLiveConfigPrivate::isIpv4Literal(QLatin1String(text)), text);
}

// The expected texts are put together from the same pieces: a heading, a number and a unit for
// each part, and the note with the start time as hours and minutes.
void tst_ClientUi::countdownText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    const QString note
        = QStringLiteral("<p><span style=\" font-family:'Microsoft YaHei'; font-size:12px; "
                         "color:#ffffff;\">class start is19:30please begin on time</span></p>");
    const QString number
        = QStringLiteral("<span style=\" font-family:'Microsoft YaHei'; font-size:20px; color:#ff895f;\">");
    const QString unit
        = QStringLiteral("<span style=\" font-family:'Microsoft YaHei'; font-size:12px; color:#ffffff;\">");
    const QString head
        = QStringLiteral("<html><head/><body><p><span style=\" font-size:12px; color:#ffffff;\">"
                         "to reacording</span>");
    // 3905 = 3600 + 5 * 60 + 5, which gives 01 hour, 05 minute and 05 second, each with two
    // digits.
    QTest::newRow("1 h 5 min 5 s") << qint64(3905)
                                   << head + number + "01</span>" + unit + "hour</span>" + number
            + "05</span>" + unit + "minute</span>" + number + "05</span>" + unit + "second</span></p>" + note
            + "</body></html>";
    // 90 = 60 + 30. With no full hour left, the hour and its unit are omitted instead of showing
    // 00.
    QTest::newRow("1 min 30 s") << qint64(90)
                                << head + number + "01</span>" + unit + "minute</span>" + number + "30</span>"
            + unit + "second</span></p>" + note + "</body></html>";
    // At or after the start there is no markup at all, just the fixed text; a negative rest must
    // not be shown as a time.
    QTest::newRow("due") << qint64(0) << "00:00:00";
    QTest::newRow("past") << qint64(-20) << "00:00:00";
}

void tst_ClientUi::countdownText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    // The remaining seconds are passed in separately, so the result doesn't depend on the clock;
    // start is used for the note's "19:30".
    const QDateTime start(QDate(2026, 12, 27), QTime(19, 30));
    QCOMPARE(HxLiveConfigPrivate::countdownText(seconds, start), text);
}

// A rest is requested over the web API but takes effect only with the server's message. While it
// lasts the local pusher's microphone channel is muted and the video hidden, and afterwards both
// go back to what they were.
void tst_ClientUi::restMutesTheLocalPusher()
{
    HxLiveConfig *config = m_kernel->liveConfig();
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    QCOMPARE(m_liveSource->mixerChannel1Mute(), false);
    // This teacher pushes: the countdown runs.
    config->setClassStartTime(QDateTime::currentDateTime().addSecs(3600).toString("yyyy-MM-dd hh:mm:ss"));
    // Makes this user the active pusher, the role in which a rest mutes the local mixer.
    QVERIFY(publish("live/pusher_update", {{"pusher", ClientId}}));
    QTRY_COMPARE(live->activePusher(), ClientId);
    QTRY_VERIFY(config->recordingText().contains(QStringLiteral("minute")));

    m_server.clearRequests();
    config->cancelRest(); // not resting: nothing sent
    m_kernel->takeRest(75);
    QTRY_COMPARE(m_server.requestCount("PUT", QStringLiteral("/api/v1/room_rest_status")), 1);
    QCOMPARE(bodyOf(m_server.lastRequest()), QJsonObject({{"rest_status", 1}}));
    // The request alone changes nothing locally; the rest begins with the message published next.
    QVERIFY(!config->resting());

    QVERIFY(publish("live/room_rest_status_update", {{"rest_status", 1}}));
    QTRY_VERIFY(config->localResting());
    QVERIFY(config->resting());
    QTRY_COMPARE(m_liveSource->mixerChannel1Mute(), true);
    QVERIFY(!config->videoShow());
    // Hours are not dropped: 75 minutes show as such.
    QVERIFY2(config->restTime() == "75:00" || config->restTime() == "74:59", qPrintable(config->restTime()));
    config->takeRest(5); // resting already: nothing sent
    QTest::qWait(200);
    QCOMPARE(m_server.requestCount("PUT", QStringLiteral("/api/v1/room_rest_status")), 1);

    // Status 2 ends the rest here, and 0 does so further down.
    QVERIFY(publish("live/room_rest_status_update", {{"rest_status", 2}}));
    QTRY_VERIFY(!config->localResting());
    QVERIFY(!config->resting());
    QTRY_COMPARE(m_liveSource->mixerChannel1Mute(), false);
    QVERIFY(config->videoShow());

    // Already muted and hidden before the rest: both stay so after it.
    live->setMixerChannel1Mute(true);
    // The mute has to be visible in the replica before the rest begins, since that is the state to
    // be kept afterwards.
    QTRY_VERIFY(live->mixerChannel1Mute());
    config->setVideoShow(false);
    QVERIFY(publish("live/room_rest_status_update", {{"rest_status", 1}}));
    QTRY_VERIFY(config->localResting());
    QVERIFY(publish("live/room_rest_status_update", {{"rest_status", 0}}));
    QTRY_VERIFY(!config->localResting());
    // Gives a wrong unmute time to reach the source, since there is no change to wait for.
    QTest::qWait(200);
    QVERIFY(m_liveSource->mixerChannel1Mute());
    QVERIFY(!config->videoShow());
    // Puts back the normal state for the tests that follow.
    live->setMixerChannel1Mute(false);
    config->setVideoShow(true);
    QTRY_VERIFY(!m_liveSource->mixerChannel1Mute());
}

// When the server names another pusher, this client has to stop pushing; two at once would compete
// for the same room.
void tst_ClientUi::pusherElsewhereStopsThePush()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    live->setActivePush(true);
    QTRY_VERIFY(m_liveSource->activePush());
    QVERIFY(publish("live/pusher_update", {{"pusher", "{someone-else}"}}));
    QTRY_VERIFY(!m_liveSource->activePush());
    QCOMPARE(m_liveSource->activePusher(), QStringLiteral("{someone-else}"));
    // Takes the role back, because the screenshot and lesson tests after this one push as this
    // user.
    QVERIFY(publish("live/pusher_update", {{"pusher", ClientId}}));
    QTRY_COMPARE(live->activePusher(), ClientId);
}

void tst_ClientUi::monitorScreenshotWhilePushing()
{
    // The picture is looked for under this process's id in the temporary folder. The content is
    // just a byte pattern, since the upload has to pass it on unchanged.
    const QString file
        = MvStandardPaths::tempPath(QString::number(QCoreApplication::applicationPid()) + ".jpg");
    const QByteArray picture = hxtest::patternData(4096);
    QVERIFY(hxtest::writeFile(file, picture));
    // The upload is tied to the push being on; the file alone is not enough to start it.
    HxLiveConfigReplica::instance()->setActivePush(true);
    QTRY_VERIFY(m_liveSource->activePush());
    // Storage keeps an object only after checking host and signature, so a match also shows that
    // the request was signed correctly.
    QTRY_COMPARE_WITH_TIMEOUT(m_storage.object(QStringLiteral("monitor/room101.jpg")), picture, 15000);
    QTRY_VERIFY(!QFileInfo::exists(file));
    // The file is removed after the upload. This wait is long enough for another round to start,
    // find nothing and log it.
    QTest::qWait(5500);
    QVERIFY(m_capture->text().contains(QStringLiteral("screenshot not exist!!!")));
    // The push going off reports the lesson dismissed.
    const int reports = m_server.requestCount("PUT", QStringLiteral("/api/v1/room_status_down"));
    // Counted from the current number, because earlier tests have already switched the push off.
    // Both ends are waited for below, so that the next test begins with the push off everywhere.
    HxLiveConfigReplica::instance()->setActivePush(false);
    QTRY_VERIFY(!m_liveSource->activePush());
    QTRY_VERIFY(!HxLiveConfigReplica::instance()->activePush());
    QTRY_COMPARE(m_server.requestCount("PUT", QStringLiteral("/api/v1/room_status_down")), reports + 1);
}

// Starting goes through the push state: a second startClass() while pushing sends nothing. Ending
// reports status 3 to the server.
void tst_ClientUi::lessonStartAndEnd()
{
    m_server.clearRequests();
    m_kernel->startClass();
    QTRY_VERIFY(m_liveSource->activePush());
    QTRY_COMPARE(m_server.requestCount("PUT", QStringLiteral("/api/v1/room_status_online")), 1);
    m_kernel->startClass(); // pushing already
    QTest::qWait(300);
    QCOMPARE(m_server.requestCount("PUT", QStringLiteral("/api/v1/room_status_online")), 1);

    m_kernel->dismiss();
    QTRY_VERIFY(!m_liveSource->activePush());
    // Once from dismiss() and once more when the push is reported off.
    QTRY_COMPARE(m_server.requestCount("PUT", QStringLiteral("/api/v1/room_status_down")), 2);
    QCOMPARE(bodyOf(m_server.lastRequest()), QJsonObject({{"status", 3}}));

    m_server.clearRequests();
    QSignalSpy banned(m_kernel.get(), &HxTeacherKernel::bannedStatusChanged);
    m_kernel->setBannedStatus(HxTeacherKernel::Banned);
    // Setting the same value again must send no second request and emit no second signal.
    m_kernel->setBannedStatus(HxTeacherKernel::Banned);
    QTRY_COMPARE(m_server.requestCount("PUT", QStringLiteral("/api/v1/banned_status")), 1);
    QCOMPARE(bodyOf(m_server.lastRequest()), QJsonObject({{"is_banned", 1}}));
    QCOMPARE(banned.count(), 1);
}

// The started program records its arguments and, on a line of its own, the SHA-1 of the password
// it received. Comparing the complete list shows that the password is not among the arguments,
// where other processes could read it.
void tst_ClientUi::launcherAndUserSwitchGetThePasswordPrivately()
{
    const QString passwordSha1
        = QString::fromLatin1(QCryptographicHash::hash(Password.toUtf8(), QCryptographicHash::Sha1).toHex());
    m_kernel->startLauncher();
    QTRY_VERIFY(launcherRecord().contains("password-sha1"));
    QCOMPARE(lines(launcherRecord()),
             QStringList({"--hasNewVersion", "1", "--username", UserName, "password-sha1: " + passwordSha1}));

    // The restarted client: the recording program in its place.
    QFile::remove(m_run.filePath(QStringLiteral("launcher.txt")));
    // Replaces the client that would be started with the recording program. It is static, so it is
    // cleared again at the end.
    HxTeacherKernelPrivate::clientProgram
        = qEnvironmentVariable("HX_ROOT_PATH") + QStringLiteral("/ruZuzevide.exe");
    m_kernel->switchUserWithLogin();
    QTRY_VERIFY(launcherRecord().contains("password-sha1"));
    QCOMPARE(lines(launcherRecord()),
             QStringList({"--username", UserName, "password-sha1: " + passwordSha1}));
    QFile::remove(m_run.filePath(QStringLiteral("launcher.txt")));
    m_kernel->switchUser();
    QTRY_VERIFY(launcherRecord().contains("password-sha1"));
    // Switching the user without a login passes neither a user name nor a password.
    QCOMPARE(lines(launcherRecord()), QStringList({"password-sha1: none"}));
    HxTeacherKernelPrivate::clientProgram.clear();
}

// The list was read when the kernel source was built and reached the UI through the node.
void tst_ClientUi::passwordHistory()
{
    auto *model = m_kernel->historyPassword()->passwordDatas();
    QCOMPARE(model->rowCount(), 1); // the entry with four parts is skipped
    auto *item
        = model->index(0, 0).data(Internals::HxListModel::ModelDataRole).value<HxHistoryPasswordData *>();
    QVERIFY(item);
    QCOMPARE(item->roomid(), QStringLiteral("room1"));
    QCOMPARE(item->password(), QStringLiteral("pw1"));
    // Just the time of day is kept from the stored date and time.
    QCOMPARE(item->time(), QStringLiteral("08:00:00"));
}

// The share dialog tells its state through its window title, and the core receives it as a number:
// "Select" gives 0, "Start" the window's handle, "Stop" -2, and a dialog that is closed or newly
// loaded -1.
void tst_ClientUi::desktopShareTitles()
{
    HxDesktopShare *share = m_kernel->desktopShare();
    // Looks the dialog up among the top-level windows each time, as it is replaced and deleted
    // during the test; null means there is none.
    auto dialog = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("HxMainDialog"))
                return widget;
        return static_cast<QWidget *>(nullptr);
    };
    // 5 is a value that none of the dialog's states writes here, so it shows whether closing
    // without a dialog touches the property.
    m_kernelSource->setDesktopShareHwnd(5);
    share->closeDesktopShare(); // no widget: nothing written
    QTest::qWait(100);
    QCOMPARE(m_kernelSource->desktopShareHwnd(), 5);

    share->loadDesktopShare(QPoint(1000, 800));
    // A QPointer turns null when the dialog is deleted, which the second load is checked for
    // below.
    QPointer<QWidget> first = dialog();
    QVERIFY2(first, qPrintable(m_capture->text().right(400)));
    // The dialog shows its share-mode chooser; the network state reaches
    // its toolbar, whose start button waits for the network.
    QWidget *chooser = first->findChild<QWidget *>(QStringLiteral("startDialog"));
    QVERIFY(chooser && chooser->isVisible());
    // The dialog is placed up and to the left of the given point: 1000 - 468 = 532 and 800 - 360 =
    // 440.
    QCOMPARE(first->pos(), QPoint(532, 440));
    QWidget *start = first->findChild<QWidget *>(QStringLiteral("startButton"));
    QVERIFY(start && start->isEnabled());
    share->setNetworkStatus(false);
    QCOMPARE(start->isEnabled(), false);
    share->setNetworkStatus(true);
    QCOMPARE(start->isEnabled(), true);
    first->setWindowTitle(QStringLiteral("Select"));
    QTRY_COMPARE(m_kernelSource->desktopShareHwnd(), 0);
    first->setWindowTitle(QStringLiteral("Start"));
    // The property is an int, so the handle is compared after the same conversion.
    QTRY_COMPARE(m_kernelSource->desktopShareHwnd(), int(first->winId()));
    QVERIFY(first->winId() > 0);
    first->setWindowTitle(QStringLiteral("Stop"));
    QTRY_COMPARE(m_kernelSource->desktopShareHwnd(), -2);
    first->setWindowTitle(QStringLiteral("start"));
    first->setWindowTitle(QStringLiteral("Select"));
    QTRY_COMPARE(m_kernelSource->desktopShareHwnd(), 0);

    // Loading again deletes the old dialog before the new one takes over, and -1 keeps the core
    // from holding on to the handle of a window that is gone.
    share->loadDesktopShare(QPoint(600, 500));
    QVERIFY(first.isNull());
    QVERIFY(dialog());
    QTRY_COMPARE(m_kernelSource->desktopShareHwnd(), -1);
    dialog()->setWindowTitle(QStringLiteral("Start"));
    QTRY_VERIFY(m_kernelSource->desktopShareHwnd() > 0);
    share->closeDesktopShare();
    QVERIFY(!dialog());
    QTRY_COMPARE(m_kernelSource->desktopShareHwnd(), -1);
}

// The order of the apps is fixed and part of what is checked, not just their number.
void tst_ClientUi::miniAppsAndWhitening()
{
    HxLiveConfig *config = m_kernel->liveConfig();
    QAbstractListModel *apps = config->appModel();
    QCOMPARE(apps->rowCount(), 10);
    QStringList names;
    for (int row = 0; row < apps->rowCount(); ++row)
        names
            << apps->index(row).data(Internals::HxListModel::ModelDataRole).value<HxMiniAppItem *>()->name();
    QCOMPARE(names,
             QStringList({"Appraise", "Clicker", "Timer", "Signs", "Effects", "Lottery", "ScreenShare",
                          "Audio", "Video", "Whiting"}));
    QCOMPARE(config->videoAppItem()->icon(),
             QStringLiteral("qrc:/StreamWindow/LiveStreamView/res/footer_appitem_video.svg"));
    QSignalSpy requested(config->timerAppItem(), &HxMiniAppItem::requested);
    config->timerAppItem()->open();
    QCOMPARE(requested.count(), 1);

    HxWhitingConfig *whitening = config->whitening();
    QSignalSpy smooth(whitening, &HxWhitingConfig::smoothChanged);
    QSignalSpy white(whitening, &HxWhitingConfig::whiteningChanged);
    whitening->setSmooth(0.045);
    // The sum is a different double from 0.045, yet no signal is expected: the setter compares
    // with a tolerance, and the first call already matched the initial value.
    whitening->setSmooth(0.045 + 1e-16);
    QCOMPARE(smooth.count(), 0);
    whitening->setSmooth(0.05);
    QCOMPARE(smooth.count(), 1);
    whitening->setWhitening(9.0);
    QCOMPARE(whitening->whitening(), 9.0);
    whitening->setWhitening(4.5);
    // Resets through the meta-object, as a QML binding to undefined would; reset() returns false
    // if the property has no RESET function.
    QVERIFY(whitening->metaObject()
                ->property(whitening->metaObject()->indexOfProperty("whitening"))
                .reset(whitening));
    QCOMPARE(whitening->whitening(), 3.0);
    // Three changes: to 9.0, to 4.5 and back to 3.0 by the reset.
    QCOMPARE(white.count(), 3);
    whitening->setMirrorEnabled(true);
    QVERIFY(m_capture->text().contains(QStringLiteral("mirrorEnabled: Yes")));
}

// The timer starts before the broker is stopped, so the measured time can't come out shorter than
// the real outage. The signal must not come before 59 seconds, one second of slack on the 60, and
// is waited for up to 75. The broker stays down afterwards.
void tst_ClientUi::watchdogAfterSixtySecondsWithoutBroker()
{
    QSignalSpy lost(m_kernel.get(), &HxTeacherKernel::networkDisconnected);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(m_broker.stop());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 75000);
    QVERIFY2(timer.elapsed() >= 59000, qPrintable(QString::number(timer.elapsed())));
}

void tst_ClientUi::secretsNeverLogged()
{
    const QString log = m_capture->text();
    // Shows first that the sign-in's output was captured at all; with an empty log the checks
    // below would pass without meaning anything.
    QVERIFY(log.contains(QStringLiteral("Read UserId:")));
    for (const QString &secret : {Password, Token, Secret})
        QVERIFY2(!log.contains(secret), qPrintable(secret));
}

// With the widgets module in use this creates a QApplication, which the desktop share dialog
// needs.
QTEST_MAIN(tst_ClientUi)
#include "tst_client_ui.moc"
