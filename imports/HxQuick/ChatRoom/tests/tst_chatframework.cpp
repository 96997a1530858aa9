/*
 * Exercises the chat message path end to end, with a local MQTT broker, a local HTTP server and a
 * second MQTT client as the peer. A test-only message kind builds and parses notes, and a
 * test-only interface hooks it to the process-wide HxMqttService and records what arrives.
 * Outgoing notes are checked at the peer or the HTTP server, incoming ones in that record. The
 * content and parser tables skip the network and call the conversion directly. The test functions
 * share one service connection and one kernel, and Qt Test runs them in declaration order; the
 * last one replaces that kernel.
 */
#include <hxtestlogcapture.h>
#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxmessagecontent.h"
#include "hxmqttinterface.h"
#include "hxmqttservice.h"
#include "hxsendmessage.h"
#include "hxsendmessagemanager.h"
#include "hxtestbroker.h"
#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"
#include "hxtesthttpserver.h"
#include "hxtestmqttclient.h"
#include "hxtestutils.h"
#include "hxwebservice.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

static const QString notePath = QStringLiteral("test/note_create");
static const QString noteUpdatePath = QStringLiteral("test/note_update");

// A message kind of the test's own, built the way every chat message is:
// MQTT out on "note_<room>", or a web PUT when the manager names no one.
class NoteMessage : public HxSendMessage
{
    Q_OBJECT
public:
    using HxSendMessage::HxSendMessage;

    // Chooses the route by the destination the manager holds at this moment: the literal "web"
    // goes out as a PUT, and anything else, an empty destination included, goes to MQTT. The web
    // route returns before the body is looked at, so it works with an empty text.
    void send(HxSendMessageManager *manager) override
    {
        if (manager->destUserID() == QLatin1String("web")) {
            // The second argument is the start of the log line for a failed reply.
            // webFailureLogsOneLine looks for exactly this text followed by the code, as in
            // "httpPut api/v1/note failed: 404", so change both together.
            watchReply(HxWebService::instance()->httpPut("api/v1/note", QJsonObject {{"id", 1}}),
                       QStringLiteral("httpPut api/v1/note failed:"));
            return;
        }
        // The text must itself be a JSON array of content elements. Plain words, a lone object, a
        // number or an empty text end the send here, before anything is published.
        QJsonArray content;
        if (!contentArray(manager->messageBody(), &content))
            return;
        // The room is read at send time, so a room change affects the next message and not one
        // already sent. QJsonObject keeps its keys sorted, so the payload lists content, time,
        // userID, userName whatever the order here. The fixed time lets a test compare the whole
        // payload byte for byte.
        publish(QStringLiteral("note_") + manager->roomID(), notePath,
                QJsonObject {{"userName", manager->userName()},
                             {"userID", manager->userID()},
                             {"content", content},
                             {"time", QStringLiteral("2020-03-11 09:30:05")}});
    }

    // Turns the message stored in the manager into a map that holds only the keys the message
    // carried. A message for another path, or one whose data is no object, gives an empty map; one
    // with no path at all is still read as a note.
    QVariantMap parse(HxSendMessageManager *manager) override
    {
        bool ok = false;
        const QJsonObject data = receivedData(manager, notePath, &ok);
        QVariantMap map;
        // The second path of the kind carries no fields of its own.
        if (!ok && manager->receivedMessage().value("path").toString() == noteUpdatePath)
            return QVariantMap {{"update", true}};
        if (!ok)
            return map;
        if (data.contains("userName"))
            map["userName"] = data.value("userName").toString();
        if (data.contains("content")) {
            // A "content" value that is no array becomes an empty array through toArray(), so the
            // map then has an empty messageBody and an empty picture list. That differs from a
            // message with no "content", where neither key is set.
            const HxMessageContent body
                = HxMessageContent::fromJson(data.value("content").toArray(), HxMessageContent::Student);
            map["messageBody"] = body.body;
            map["pictures"] = body.pictures;
        }
        return map;
    }
};

// Joins one NoteMessage to one manager and stands between them and the MQTT service. Each instance
// works for the kernel its manager was made under, which is what the two-engine test relies on
// when it creates a kernel and then its interface, twice.
class NoteInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    NoteInterface()
        : m_message(new NoteMessage(this))
        , m_manager(new HxSendMessageManager(m_message))
    {
        // Attaching comes last because onMessage uses m_manager, which has to exist before the
        // service can call in.
        HxMqttService::instance()->attach(this);
    }
    // The destructor body runs before the QObject base deletes its children, so objects parented
    // to this one still exist while the manager goes.
    ~NoteInterface() override { delete m_manager; }

    // The service uses this list to pick the receiver: a message on "test/other" must not show up
    // in the received list.
    QStringList paths() const override { return {notePath}; }
    void onMessage(const QString &path, const QJsonObject &data) override
    {
        // The kernel can be gone while the interface lives on, for instance after its QML engine
        // was deleted. Such an interface ignores the message and records nothing, and the last
        // test counts on that.
        HxChatKernel *kernel = m_manager->kernel();
        if (!kernel)
            return;
        // receive() stores the message in the manager and returns the parsed map, so
        // receivedMessage() can still be read afterwards. A map without "pictures" yields an empty
        // list, and the insert below then adds no image.
        const QVariantMap map = m_manager->receive(path, data);
        kernel->insertStudentImage(map.value("pictures").toStringList());
        received << qMakePair(kernel, map);
        receivedPaths << path;
    }
    // Both values are set on each call, so a "web" destination from one call does not carry over
    // to the next call that leaves it out.
    void sendText(const QString &text, const QString &dest = QString())
    {
        m_manager->setMessageBody(text);
        m_manager->setDestUserID(dest);
        m_manager->send();
    }
    HxSendMessageManager *manager() const { return m_manager; }

    // The kernel is kept as a plain pointer. Compare it only while that kernel is alive; once its
    // engine is deleted, only the size of the list and the maps are still of use.
    QList<QPair<HxChatKernel *, QVariantMap>> received;
    QStringList receivedPaths;

private:
    NoteMessage *m_message;
    HxSendMessageManager *m_manager;
};

class tst_ChatFramework : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void receivedMessageReachesItsInterfaceOnce();
    void sendIsCompactJsonOnTheTopicSetJustBefore();
    void textThatIsNoArraySendsNothing_data();
    void textThatIsNoArraySendsNothing();
    void webFailureLogsOneLine_data();
    void webFailureLogsOneLine();
    void contentConversion_data();
    void contentConversion();
    void parserToleratesBrokenMessages_data();
    void parserToleratesBrokenMessages();
    void twoEnginesHandleEachMessageOnce();

private:
    bool publishFromPeer(const QByteArray &payload);
    static HxChatKernel *kernelOf(QQmlEngine &engine);

    // Members are destroyed in reverse order, so the kernel goes first, then the peer and the
    // servers, and the data folder is removed last.
    QTemporaryDir m_data;
    HxTestBroker m_broker;
    HxTestHttpServer m_web;
    HxTestMqttClient m_peer;
    std::unique_ptr<HxChatKernel> m_kernel;
};

// The order matters here: the environment is set before the service and the kernel are first made,
// each server is started before its port or address is read, and the kernel comes after the
// connection stands.
void tst_ChatFramework::initTestCase()
{
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=true"));
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    QVERIFY(m_web.start());
    qputenv("HX_WEB_BASE_URL", m_web.url("/").toString().toUtf8());
    qputenv("HX_MQTT_HOST", hxtest::loopbackHost().toUtf8());
    HxMqttService *service = HxMqttService::instance();
    service->setPort(m_broker.anonymousPort());
    service->setClientId(QStringLiteral("chat-%1").arg(QCoreApplication::applicationPid()));
    // Only room r1 is subscribed. A note sent to r2 therefore reaches the peer but does not come
    // back to the interfaces, and the send test depends on that when it expects one received
    // message out of two sent.
    service->subscribe(QStringLiteral("note_r1"), 2);
    // The spy exists before the connection is started, so the signal cannot slip by unnoticed.
    QSignalSpy connected(service, &HxMqttService::connected);
    service->connectToHost();
    QVERIFY(connected.wait(5000));
    QCOMPARE(m_peer.connectToBroker(m_broker.anonymousPort()), 0);
    // MQTT allows "#" only as a whole topic level, so the filter "note_#" may be refused. The
    // fallback listens to all ordinary topics, which also brings back what the peer itself
    // publishes; tests that count its messages clear the list first.
    QVERIFY(m_peer.subscribe(QStringLiteral("note_#"), 2) || m_peer.subscribe(QStringLiteral("#"), 2));
    // Registered as the module does it: one kernel per engine.
    qmlRegisterSingletonType<HxChatKernel>(
        "Test.Chat", 1, 0, "HxChatKernel",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxChatKernel; });
    // This kernel belongs to the test and not to a QML engine. Its user id and name are the "u1"
    // and "Li" expected in the sent payloads.
    m_kernel = std::make_unique<HxChatKernel>();
    m_kernel->setUserID(QStringLiteral("u1"));
    m_kernel->setUserName(QStringLiteral("Li"));
}

// The kernel is dropped before the connection is closed. By then it is the one the last test put
// in place, not the one from initTestCase.
void tst_ChatFramework::cleanupTestCase()
{
    m_kernel.reset();
    HxMqttService::instance()->disconnectFromHost();
}

// Makes the engine create its singleton by reading it from a small QML object. The probe object is
// deleted on return while the kernel stays with the engine, so the pointer is good as long as the
// engine lives. The result is null if the component cannot be created.
HxChatKernel *tst_ChatFramework::kernelOf(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData(
        "import QtQml 2.12\nimport Test.Chat 1.0\nQtObject { property var kernel: HxChatKernel }", QUrl());
    QScopedPointer<QObject> probe(component.create());
    return probe ? qobject_cast<HxChatKernel *>(probe->property("kernel").value<QObject *>()) : nullptr;
}

// Publishes to room r1, the one the service listens to, with one fixed QoS so that messages keep
// their order. A true result does not mean the message was handled; callers wait for its effect.
bool tst_ChatFramework::publishFromPeer(const QByteArray &payload)
{
    return m_peer.publish(QStringLiteral("note_r1"), payload, 1);
}

void tst_ChatFramework::receivedMessageReachesItsInterfaceOnce()
{
    NoteInterface note;
    // The foreign path goes first on purpose. Messages on one topic arrive in order, so if this
    // one were delivered it would be the first entry, and the comparison with Wang's map below
    // would fail.
    QVERIFY(publishFromPeer(R"({"path":"test/other","data":{"userName":"x"}})"));
    QVERIFY(publishFromPeer(
        R"({"path":"test/note_create","data":{"userName":"Wang","content":[{"type":"text","data":"hi"}]}})"));
    QTRY_COMPARE(note.received.size(), 1);
    QCOMPARE(note.received.first().first, m_kernel.get());
    QCOMPARE(note.received.first().second,
             (QVariantMap {{"userName", "Wang"}, {"messageBody", "hi"}, {"pictures", QStringList()}}));
    QCOMPARE(note.manager()->receivedMessage().value("path").toString(), notePath);
}

// Sends twice with a room change in between and expects one message per room. The element keys go
// in as type, data and come out as data, type, because QJsonObject sorts them.
void tst_ChatFramework::sendIsCompactJsonOnTheTopicSetJustBefore()
{
    NoteInterface note;
    // The peer also recorded the messages of earlier tests on the same topic, which would spoil
    // the counts below.
    m_peer.clearMessages();
    m_kernel->setRoomID(QStringLiteral("r1"));
    note.sendText(QStringLiteral(R"([{"type":"text","data":"你好"}])"));
    m_kernel->setRoomID(QStringLiteral("r2"));
    note.sendText(QStringLiteral(R"([{"data":"face_3.png","type":"face"}])"));
    QVERIFY(m_peer.waitForMessages(2));
    const QList<HxTestMqttMessage> first = m_peer.messages(QStringLiteral("note_r1"));
    const QList<HxTestMqttMessage> second = m_peer.messages(QStringLiteral("note_r2"));
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    QCOMPARE(first.first().qos, 2);
    QCOMPARE(QString::fromUtf8(first.first().payload),
             QString::fromUtf8(
                 R"({"data":{"content":[{"data":"你好","type":"text"}],"time":"2020-03-11 09:30:05",)"
                 R"("userID":"u1","userName":"Li"},"path":"test/note_create"})"));
    QCOMPARE(
        QString::fromUtf8(second.first().payload),
        QString::fromUtf8(R"({"data":{"content":[{"data":"face_3.png","type":"face"}],"time":"2020-03-11 )"
                          R"(09:30:05","userID":"u1","userName":"Li"},"path":"test/note_create"})"));
    // Our own message comes back through the broker to the interface.
    QTRY_COMPARE(note.received.size(), 1);
}

// None of the texts is a JSON array, but for different reasons: "hello" and the empty text do not
// parse at all, while the object is valid JSON of the wrong shape.
void tst_ChatFramework::textThatIsNoArraySendsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not json") << "hello";
    QTest::newRow("object") << R"({"type":"text","data":"x"})";
    QTest::newRow("empty") << "";
    QTest::newRow("number") << "3";
}

// Nothing arriving cannot be waited for, so a good message is sent after the bad one. If the bad
// one had gone out, it would be ahead of "after" and the peer would hold two messages instead of
// one.
void tst_ChatFramework::textThatIsNoArraySendsNothing()
{
    QFETCH(QString, text);
    NoteInterface note;
    m_kernel->setRoomID(QStringLiteral("r1"));
    m_peer.clearMessages();
    HxTestLogCapture log;
    note.sendText(text);
    QCOMPARE(log.count("message not sent: its content is not a JSON array"), 1);
    // What comes next is the only thing that reaches the room.
    note.sendText(QStringLiteral(R"([{"type":"text","data":"after"}])"));
    QVERIFY(m_peer.waitForMessages(1));
    QTest::qWait(0); // anything else already queued is handled
    QCOMPARE(m_peer.messages().size(), 1);
    QVERIFY(m_peer.messages().first().payload.contains("after"));
}

// The expected code does not have to be the HTTP status. A JSON answer passes on its own "code",
// here 404; a 200 answer whose body is no JSON is reported as 800, and an HTTP 500 as 900.
void tst_ChatFramework::webFailureLogsOneLine_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::addColumn<int>("code");
    QTest::newRow("server code 404") << HxTestHttpResponse::json(QJsonObject {{"code", 404}, {"msg", "no"}})
                                     << 404;
    QTest::newRow("not json") << HxTestHttpResponse(200, "<html>") << 800;
    QTest::newRow("network") << HxTestHttpResponse(500, "broken") << 900;
}

void tst_ChatFramework::webFailureLogsOneLine()
{
    QFETCH(HxTestHttpResponse, response);
    QFETCH(int, code);
    m_web.clearRoutes();
    m_web.clearRequests();
    NoteInterface note;
    HxTestLogCapture log;
    // An answer of 200 logs nothing; the failure after it logs its line.
    m_web.addRoute("PUT", QStringLiteral("/api/v1/note"),
                   HxTestHttpResponse::json(QJsonObject {{"code", 200}, {"data", QJsonObject()}}));
    note.sendText(QString(), QStringLiteral("web"));
    // The first PUT must have reached the server before its route is taken away, or it would meet
    // the failing handler and log a line of its own.
    QVERIFY(m_web.waitForRequests(1));
    m_web.clearRoutes();
    // The handler captures the response by value and gives the same answer to each attempt, so a
    // repeated request fails in the same way.
    m_web.addHandler("PUT", QStringLiteral("/api/v1/note"),
                     [response](const HxTestHttpRequest &) { return response; });
    note.sendText(QString(), QStringLiteral("web"));
    // The wait is longer than the default of five seconds because the service may retry before it
    // gives up. The last check counts "failed:" on its own, so a line from the 200 answer or from
    // a retry would show as a second one.
    QTRY_VERIFY_WITH_TIMEOUT(log.count("httpPut api/v1/note failed:") == 1, 15000);
    QCOMPARE(log.count(QStringLiteral("httpPut api/v1/note failed: %1").arg(code)), 1);
    QCOMPARE(log.count("failed:"), 1);
}

// Each row gives a message kind, the content as JSON text, and the body, pictures and mentioned
// ids it must turn into. Raw strings keep their backslashes, so an escape such as \n or \" is
// decoded by the JSON parser and not by C++.
void tst_ChatFramework::contentConversion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("atUserIDs");
    const QString pics = chatPicturesPath();
    const QString face3
        = R"(<img src="qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_3.png" width="18" height="18" />)";
    // Differs from the tag above only by the space before "/>". The student and announcement kinds
    // produce the spaced form, the teacher, answer and question kinds this one, and the comparison
    // is exact.
    const QString face3Tight
        = R"(<img src="qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_3.png" width="18" height="18"/>)";
    // The picture tag in the local-file URL form of its absolute path.
    const auto tag = [&pics](const QString &name) {
        return "<img src=\"" + QUrl::fromLocalFile(QDir::cleanPath(pics + "/" + name)).toString().toHtmlEscaped()
            + "\" />";
    };
    const QString img = tag("p_small.png");
    // The picture name is the last path segment before the two numbers. For this address the body
    // shows p_small.png from the picture folder, while the pictures list gets p.png there.
    const QString url = "https://b.oss.invalid/ChatPictures/p_small.png,120,80";
    const int S = HxMessageContent::Student, T = HxMessageContent::Teacher,
              A = HxMessageContent::Announcement, N = HxMessageContent::Answer,
              Q = HxMessageContent::Question;
    const QStringList none;
    QTest::newRow("text") << S << R"([{"type":"text","data":"hi"}])"
                          << "hi" << none << none;
    QTest::newRow("text is escaped") << S << R"([{"type":"text","data":"<b>x</b> & \"y\""}])"
                                     << "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;" << none << none;
    QTest::newRow("face student") << S << R"([{"type":"face","data":"face_3.png"}])" << face3 << none << none;
    QTest::newRow("face announcement")
        << A << R"([{"type":"face","data":"face_3.png"}])" << face3 << none << none;
    QTest::newRow("face teacher") << T << R"([{"type":"face","data":"face_3.png"}])" << face3Tight << none
                                  << none;
    QTest::newRow("face answer") << N << R"([{"type":"face","data":"face_3.png"}])" << face3Tight << none
                                 << none;
    QTest::newRow("face question") << Q << R"([{"type":"face","data":"face_3.png"}])" << face3Tight << none
                                   << none;
    // Faces run up to 47: of the two elements only the first appears in the body, and face_48.png
    // leaves no trace.
    QTest::newRow("face 47 is the last")
        << S << R"([{"type":"face","data":"face_47.png"},{"type":"face","data":"face_48.png"}])"
        << QString(face3).replace("face_3", "face_47") << none << none;
    QTest::newRow("face outside the set")
        << S
        << R"([{"type":"face","data":"x\" onerror=\"y"},{"type":"face","data":"../face_1.png"},{"type":"face","data":"face_03.png"}])"
        << "" << none << none;
    QTest::newRow("only image") << S << "[{\"type\":\"image\",\"data\":\"" + url + "\"}]" << img
                                << QStringList {pics + "/p.png"} << none;
    // A break separates an image from what stands before it, and the next row shows the same for
    // text after an image. An image alone, as in the row above, gets none.
    QTest::newRow("image after text")
        << S << "[{\"type\":\"text\",\"data\":\"a\"},{\"type\":\"image\",\"data\":\"" + url + "\"}]"
        << "a<br />" + img << QStringList {pics + "/p.png"} << none;
    QTest::newRow("image before text")
        << S << "[{\"type\":\"image\",\"data\":\"" + url + "\"},{\"type\":\"text\",\"data\":\"a\"}]"
        << img + "<br />a" << QStringList {pics + "/p.png"} << none;
    QTest::newRow("two images") << T
                                << "[{\"type\":\"image\",\"data\":\"" + url
            + "\"},{\"type\":\"image\",\"data\":\"" + url + "\"}]"
                                << img + "<br />" + img << QStringList {pics + "/p.png", pics + "/p.png"}
                                << none;
    // An image element with too few parts is dropped, but the break before it stays. Here "a" is
    // followed by the break for "x,1" and then by the one for the good image, which gives two in a
    // row.
    QTest::newRow("body ends with a break") << S
                                            << "[{\"type\":\"text\",\"data\":\"a\"},{\"type\":\"image\","
                                               "\"data\":\"x,1\"},{\"type\":\"image\",\"data\":\""
            + url + "\"}]"
                                            << "a<br /><br />" + img << QStringList {pics + "/p.png"} << none;
    QTest::newRow("two-part image data")
        << S << R"([{"type":"text","data":"a"},{"type":"image","data":"u,1"},{"type":"text","data":"b"}])"
        << "a<br /><br />b" << none << none;
    QTest::newRow("four-part image data") << S << R"([{"type":"image","data":"u,1,2,3"}])"
                                          << "" << none << none;
    // The body keeps the name as sent, but the pictures entry loses each "_small", so
    // q_small_small.png becomes q.png and not q_small.png.
    QTest::newRow("every _small removed")
        << S << R"([{"type":"image","data":"https://h/ChatPictures/q_small_small.png,1,2"}])"
        << tag("q_small_small.png") << QStringList {pics + "/q.png"} << none;
    QTest::newRow("answer keeps no pictures")
        << N << "[{\"type\":\"image\",\"data\":\"" + url + "\"}]" << img << none << none;
    // A question image comes as a bare address with no numbers, needs no "_small" in its name,
    // gets no break before it and is not listed in pictures.
    QTest::newRow("question image")
        << Q << R"([{"type":"text","data":"a"},{"type":"image","data":"https://h/ChatPictures/q.png"}])"
        << "a" + tag("q.png") << none << none;
    QTest::newRow("quote in picture name")
        << S << R"([{"type":"image","data":"https://h/a\"b_small.png,1,2"}])" << tag("a\"b_small.png")
        << QStringList {pics + "/a\"b.png"} << none;
    QTest::newRow("jpeg thumbnail") << S << R"([{"type":"image","data":"https://h/p_small.jpeg,1,2"}])"
                                    << tag("p_small.jpeg") << QStringList {pics + "/p.jpeg"} << none;
    // The editor takes .bmp pictures too, and sends them as they are.
    QTest::newRow("bmp thumbnail") << S << R"([{"type":"image","data":"https://h/p_small.bmp,1,2"}])"
                                   << tag("p_small.bmp") << QStringList {pics + "/p.bmp"} << none;
    QTest::newRow("upper-case extension") << S << R"([{"type":"image","data":"https://h/p_small.PNG,1,2"}])"
                                          << tag("p_small.PNG") << QStringList {pics + "/p.PNG"} << none;
    // Picture names are later written to: nothing but a thumbnail's plain
    // file name in the picture folder passes.
    QTest::newRow("name without _small") << S << R"([{"type":"image","data":"https://h/p.png,1,2"}])"
                                         << "" << none << none;
    QTest::newRow("other extension") << S << R"([{"type":"image","data":"https://h/p_small.gif,1,2"}])"
                                     << "" << none << none;
    QTest::newRow("backslashes") << S << R"([{"type":"image","data":"https://h/..\\..\\x_small.png,1,2"}])"
                                 << "" << none << none;
    QTest::newRow("dot dot name") << S << R"([{"type":"image","data":"https://h/..,1,2"}])"
                                  << "" << none << none;
    // In a regular expression "$" also matches just before a final newline, so a name check that
    // ends in "$" would let this one through. The row expects it to be dropped.
    QTest::newRow("line break after the name")
        << S << R"([{"type":"image","data":"https://h/p_small.png\n,1,2"}])" << "" << none << none;
    QTest::newRow("control character in the name")
        << S << R"([{"type":"image","data":"https://h/p\u0001_small.png,1,2"}])" << "" << none << none;
    QTest::newRow("hidden name") << S << R"([{"type":"image","data":"https://h/..x_small.png,1,2"}])"
                                 << "" << none << none;
    QTest::newRow("question picture with a path")
        << Q << R"([{"type":"image","data":"https://h/a\\..\\q.png"}])"
        << "" << none << none;
    // The id is cut off, the name is escaped and one space follows it. For a student message the
    // id t9 is not recorded; the next row shows that a teacher message does record it.
    QTest::newRow("mention student") << S
                                     << R"([{"type":"@","data":"Wang <i>,t9"},{"type":"text","data":"hi"}])"
                                     << "@Wang &lt;i&gt; hi" << none << none;
    QTest::newRow("mention teacher records id") << T << R"([{"type":"@","data":"Wang,t9"}])"
                                                << "@Wang " << none << QStringList {"t9"};
    QTest::newRow("mention needs an id") << T << R"([{"type":"@","data":"Wang"}])" << "" << none << none;
    // The id follows the last comma: a name with commas keeps its mention.
    QTest::newRow("mention of a name with commas")
        << T << R"([{"type":"@","data":"Li, Lei,t9"},{"type":"@","data":"a,b,c"}])"
        << "@Li, Lei @a,b " << none << QStringList {"t9", "c"};
    // The two numbers are counted from the end, so a comma inside the name does no harm:
    // "a,b_small.png,1,2" gives the name a,b_small.png.
    QTest::newRow("picture name with a comma")
        << S << R"([{"type":"image","data":"https://h/ChatPictures/a,b_small.png,1,2"}])"
        << tag("a,b_small.png") << QStringList {pics + "/a,b.png"} << none;
    QTest::newRow("no mention in answers") << N << R"([{"type":"@","data":"Wang,t9"}])"
                                           << "" << none << none;
    QTest::newRow("type without data") << S << R"([{"type":"text"},{"type":"text","data":"b"}])"
                                       << "b" << none << none;
    QTest::newRow("data without type") << S << R"([{"data":"lost"},{"type":"text","data":"b"}])"
                                       << "b" << none << none;
    // Elements of the wrong type are skipped one by one, and the good element after them is still
    // converted.
    QTest::newRow("elements that are no objects") << S << R"([1,"x",null,{"type":"text","data":"b"}])"
                                                  << "b" << none << none;
}

void tst_ChatFramework::contentConversion()
{
    QFETCH(int, kind);
    QFETCH(QString, content);
    QFETCH(QString, body);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, atUserIDs);
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8());
    // Guards the table itself. A typing error in a row's JSON would otherwise become an empty
    // array, and rows that expect an empty body would pass without testing anything.
    QVERIFY2(document.isArray(), qPrintable(content));
    const HxMessageContent result
        = HxMessageContent::fromJson(document.array(), HxMessageContent::Kind(kind));
    QCOMPARE(result.body, body);
    QCOMPARE(result.pictures, pictures);
    QCOMPARE(result.atUserIDs, atUserIDs);
}

void tst_ChatFramework::parserToleratesBrokenMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("other path") << QByteArray(R"({"path":"test/other","data":{"userName":"a"}})")
                                << QVariantMap();
    QTest::newRow("data no object") << QByteArray(R"({"path":"test/note_create","data":[1]})")
                                    << QVariantMap();
    QTest::newRow("no data") << QByteArray(R"({"path":"test/note_create"})") << QVariantMap();
    QTest::newRow("no path") << QByteArray(R"({"data":{"userName":"a"}})") << QVariantMap {{"userName", "a"}};
    QTest::newRow("missing keys") << QByteArray(R"({"path":"test/note_create","data":{}})") << QVariantMap();
    QTest::newRow("content no array")
        << QByteArray(R"({"path":"test/note_create","data":{"content":{"type":"text"}}})")
        << QVariantMap {{"messageBody", ""}, {"pictures", QStringList()}};
}

void tst_ChatFramework::parserToleratesBrokenMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(QVariantMap, expected);
    NoteInterface note;
    // The message is put straight into the manager, past the service, so parse() also sees
    // messages that the service might not deliver.
    note.manager()->setReceivedMessage(QJsonDocument::fromJson(message).object());
    QCOMPARE(note.manager()->parse(), expected);
}

// Checks which kernel gets a message as engines come and go: the newest living kernel takes it,
// the older one takes over when the newer is deleted, and with none left nobody acts. Kernel and
// interface are created in pairs because an interface belongs to the kernel present when it is
// made.
void tst_ChatFramework::twoEnginesHandleEachMessageOnce()
{
    // Each engine makes its own kernel, and the kernel its interfaces; the
    // engines own and delete the kernels.
    m_kernel.reset();
    auto olderEngine = std::make_unique<QQmlEngine>();
    HxChatKernel *older = kernelOf(*olderEngine);
    QVERIFY(older);
    auto olderNote = std::make_unique<NoteInterface>();
    auto newerEngine = std::make_unique<QQmlEngine>();
    HxChatKernel *newer = kernelOf(*newerEngine);
    QVERIFY(newer && newer != older);
    auto newerNote = std::make_unique<NoteInterface>();
    // Not JSON at all, then a good one: the service drops the first.
    QVERIFY(publishFromPeer("not json"));
    const QByteArray picture
        = R"({"path":"test/note_create","data":{"content":[{"type":"image","data":"https://h/ChatPictures/p_small.png,1,2"}]}})";
    QVERIFY(publishFromPeer(picture));
    QTRY_COMPARE(newerNote->received.size(), 1);
    QCOMPARE(newerNote->received.first().first, newer);
    QCOMPARE(newer->studentImageList().size(), 1);
    QCOMPARE(older->studentImageList().size(), 0);
    // Once the newer engine is gone, the older kernel takes the room again.
    QPointer<HxChatKernel> newerGuard(newer);
    // The guard turns null only if deleting the engine also deleted its kernel. newerNote stays
    // alive on purpose, to show that it ignores the next picture.
    newerEngine.reset();
    QVERIFY(!newerGuard);
    QVERIFY(publishFromPeer(picture));
    QTRY_COMPARE(olderNote->received.size(), 1);
    QCOMPARE(olderNote->received.first().first, older);
    QCOMPARE(older->studentImageList().size(), 1);
    QCOMPARE(newerNote->received.size(), 1);
    // With no kernel left the interfaces, which outlive it, touch nothing.
    olderEngine.reset();
    QVERIFY(publishFromPeer(picture));
    {
        NoteInterface orphan; // made with no kernel: it never acts either
        QVERIFY(publishFromPeer(picture));
        // A later kernel's interface sees the messages after them, in order.
        m_kernel = std::make_unique<HxChatKernel>();
        NoteInterface barrier;
        // Topic and QoS are the same as for the pictures before it, so once "last" has arrived
        // those have been handled too and the counts below are final. The check looks at the last
        // entry because the barrier may also have received some of those pictures.
        QVERIFY(publishFromPeer(R"({"path":"test/note_create","data":{"userName":"last"}})"));
        QTRY_VERIFY(!barrier.received.isEmpty()
                    && barrier.received.last().second.value("userName").toString() == QLatin1String("last"));
        QCOMPARE(orphan.received.size(), 0);
    }
    QCOMPARE(olderNote->received.size(), 1);
    QCOMPARE(newerNote->received.size(), 1);
}

QTEST_MAIN(tst_ChatFramework)
#include "tst_chatframework.moc"
