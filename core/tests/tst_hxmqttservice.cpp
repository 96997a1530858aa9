/*
 * Runs the HxMqttService singleton against a real broker started by the test, with a second MQTT
 * client as the other party. Listeners attached to the service write what they hear into one
 * journal, and the tests compare that journal line by line. Since delivery is asynchronous, a test
 * sends its payload followed by a barrier message and looks at the journal once the barrier has
 * come back. The broker's log serves as the second witness, for subscriptions and connection
 * attempts. Service, broker and recorded topics live through the whole run, so some tests build on
 * what an earlier one has subscribed.
 */
#include "hxmqttconnectioninterface.h"
#include "hxmqttinterface.h"
#include "hxmqttservice.h"

#include "hxtestbroker.h"
#include <hxtestlogcapture.h>
#include "hxtestmqttclient.h"
#include "hxtestutils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

// One shared record of who heard what, in the order it happened.
using Journal = QStringList;

// Hears messages on the paths it names. Q_INTERFACES is what lets qobject_cast find
// HxMqttInterface behind a plain QObject pointer, the type under which listeners are handed to
// attach().
class MessageListener : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)

public:
    // The journal is borrowed and must outlive the listener.
    MessageListener(const QString &name, const QStringList &paths, Journal *journal)
        : m_name(name)
        , m_paths(paths)
        , m_journal(journal)
    {
    }

    QStringList paths() const override { return m_paths; }
    // Writes name, path and compact data, for example: A x {"k":1}. The line is written before the
    // hook runs and no member is touched after it, because a hook may delete this very listener.
    void onMessage(const QString &path, const QJsonObject &data) override
    {
        *m_journal << m_name + QLatin1Char(' ') + path + QLatin1Char(' ')
                + QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
        if (onMessageHook)
            onMessageHook();
    }

    // Optional: an empty function is skipped.
    std::function<void()> onMessageHook;

private:
    QString m_name;
    QStringList m_paths;
    Journal *m_journal;
};

// Hears the connection come and go but no messages, as it does not implement HxMqttInterface.
class ConnectionListener : public QObject, public HxMqttConnectionInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttConnectionInterface)

public:
    ConnectionListener(const QString &name, Journal *journal)
        : m_name(name)
        , m_journal(journal)
    {
    }
    // The entry comes before the hook, so whatever the hook sets off appears later in the journal.
    void onConnected() override
    {
        *m_journal << m_name + QStringLiteral(" connected");
        if (onConnectedHook)
            onConnectedHook();
    }
    void onDisconnected() override { *m_journal << m_name + QStringLiteral(" disconnected"); }

    std::function<void()> onConnectedHook;

private:
    QString m_name;
    Journal *m_journal;
};

// Implements both interfaces in one object, to check that the service serves it in both roles. It
// keeps its own name and journal pointer because those of MessageListener are private.
class BothListener : public MessageListener, public HxMqttConnectionInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface HxMqttConnectionInterface)

public:
    BothListener(const QString &name, const QStringList &paths, Journal *journal)
        : MessageListener(name, paths, journal)
        , m_name(name)
        , m_journal(journal)
    {
    }
    void onConnected() override { *m_journal << m_name + QStringLiteral(" connected"); }
    void onDisconnected() override { *m_journal << m_name + QStringLiteral(" disconnected"); }

private:
    QString m_name;
    Journal *m_journal;
};

// QTest runs the slots in the order they are declared here, and that order matters.
// publishNeedsMessageTopic() needs a service that has no message topic yet,
// unsubscribeIsSentAtOnce() uses the topic recorded by the test before it, and
// resubscribesAfterBrokerRestart() relies on room/sys_1 from the second test.
class TestHxMqttService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void publishNeedsMessageTopic();
    void topicsRecordedBeforeConnectingAreSubscribed();
    void topicRecordedWhileConnectedWaitsForNextConnection();
    void unsubscribeIsSentAtOnce();
    void dispatchesByPath_data();
    void dispatchesByPath();
    void listenersLearnTheTopic();
    void attachRules();
    void listenersMayLeaveDuringDelivery();
    void resubscribesAfterBrokerRestart();
    void brokerKilledTwiceDuringAStreamLosesNothing();
    void oversizedPayloadsAreDropped_data();
    void oversizedPayloadsAreDropped();
    void repeatedKeysLeaveNothingBehind();
    void refusedLoginStopsReconnecting();
    void publishUsesMessageTopicWithQos2();
    void disconnectFromHostStaysDown();

private:
    bool ensureConnected();
    bool ensureDisconnected();
    // Sends `payload` and then a barrier message; true once the barrier has
    // come back, so whatever `payload` caused has happened by then.
    bool sendThenBarrier(const QString &topic, const QByteArray &payload);
    // The subscriptions go out once the connection stands, and the broker
    // drops what is published on a topic before it has taken ours: true
    // once a probe published on `topic` has come back.
    bool waitUntilSubscribed(const QString &topic);
    // Counts, from the broker's log, the connections made so far to the port that asks for a
    // password.
    int connectionsToPasswordPort() const;

    HxTestBroker *m_broker = nullptr;
    // The application's singleton, with the application object as its parent; the tests never
    // delete it.
    HxMqttService *m_service = nullptr;
    HxTestMqttClient *m_peer = nullptr;
    // Shared by the listeners, so the order between them can be checked. It is emptied before each
    // test and each table row.
    Journal m_journal;
    MessageListener *m_barrier = nullptr;
    // Barrier messages heard so far. It only grows; sendThenBarrier() compares it with the value
    // it had before sending.
    int m_barriers = 0;
};

static const QString barrierTopic = QStringLiteral("room/barrier");

// Builds what the whole run shares: the broker, the service with its barrier subscription and
// listener, and the peer. The service is not connected here; a test asks for that with
// ensureConnected().
void TestHxMqttService::initTestCase()
{
    m_broker = new HxTestBroker(this);
    m_broker->addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
    QVERIFY2(m_broker->start(), qPrintable(m_broker->errorString()));
    // Comes before the first instance() call. No host is set on the service itself further down,
    // just a port.
    qputenv("HX_MQTT_HOST", hxtest::loopbackHost().toUtf8());
    m_service = HxMqttService::instance();
    QCOMPARE(HxMqttService::instance(), m_service);
    QCOMPARE(m_service->parent(), QCoreApplication::instance());
    // The default broker is the setting's; only the port is ours.
    m_service->setPort(m_broker->anonymousPort());
    // The process id sets the name apart from that of another run. The tests also search the
    // broker's log for this id.
    m_service->setClientId(QStringLiteral("svc-%1").arg(QCoreApplication::applicationPid()));
    QCOMPARE(m_service->clientId(), QStringLiteral("svc-%1").arg(QCoreApplication::applicationPid()));
    // Recorded before there is a connection, so it goes out with the first one and again with
    // those that follow.
    m_service->subscribe(barrierTopic, 1);

    m_barrier = new MessageListener(QStringLiteral("barrier"), {QStringLiteral("barrier")}, &m_journal);
    m_barrier->onMessageHook = [this] { ++m_barriers; };
    m_service->attach(m_barrier);

    // A client separate from the service, so what it publishes reaches the listeners by way of the
    // broker.
    m_peer = new HxTestMqttClient(QString(), this);
    QCOMPARE(m_peer->connectToBroker(m_broker->anonymousPort()), 0);
}

// The broker and the peer are children of this object and go with it; the barrier listener has no
// parent and is deleted by hand.
void TestHxMqttService::cleanupTestCase()
{
    m_service->disconnectFromHost();
    delete m_barrier;
}

// The peer loses its connection when a test kills the broker, so it is brought back here for the
// next test.
void TestHxMqttService::init()
{
    m_journal.clear();
    if (!m_peer->isConnected())
        QCOMPARE(m_peer->connectToBroker(m_broker->anonymousPort()), 0);
}

// Returns at once if the connection stands. Otherwise wait() runs the event loop for up to five
// seconds, and the state is asked again afterwards because the signal alone does not say that the
// connection still holds.
bool TestHxMqttService::ensureConnected()
{
    if (m_service->isConnectedToHost())
        return true;
    QSignalSpy connected(m_service, &HxMqttService::connected);
    m_service->connectToHost();
    return connected.wait(5000) && m_service->isConnectedToHost();
}

// The counterpart of ensureConnected(). Tests call the two in turn to force a new connection,
// since topics recorded while connected are subscribed with the next one.
bool TestHxMqttService::ensureDisconnected()
{
    if (!m_service->isConnectedToHost())
        return true;
    QSignalSpy disconnected(m_service, &HxMqttService::disconnected);
    m_service->disconnectFromHost();
    return disconnected.wait(5000);
}

// Returns false if a publish fails or the barrier stays away for five seconds. The barrier's own
// line is taken out of the journal, so tests compare nothing but their own listeners' lines.
bool TestHxMqttService::sendThenBarrier(const QString &topic, const QByteArray &payload)
{
    // Taken before sending, so an earlier barrier cannot be mistaken for this one.
    const int before = m_barriers;
    if (!m_peer->publish(topic, payload, 1))
        return false;
    if (!m_peer->publish(barrierTopic, R"({"path":"barrier","data":{}})", 1))
        return false;
    const bool arrived = QTest::qWaitFor([&] { return m_barriers > before; }, 5000);
    m_journal.removeAll(QStringLiteral("barrier barrier {}"));
    return arrived;
}

// Sends a probe, waits up to 200 ms for it and repeats this for at most ten seconds, since a probe
// that came before the subscription is gone for good. The probe listener is a local and leaves the
// service when it is destroyed, so a late probe finds nobody to write it down.
bool TestHxMqttService::waitUntilSubscribed(const QString &topic)
{
    MessageListener probe(QStringLiteral("probe"), {QStringLiteral("probe")}, &m_journal);
    bool heard = false;
    probe.onMessageHook = [&] { heard = true; };
    m_service->attach(&probe);
    QElapsedTimer waited;
    waited.start();
    while (!heard && waited.elapsed() < 10000) {
        if (!m_peer->publish(topic, R"({"path":"probe","data":{}})", 1))
            break;
        QTest::qWaitFor([&] { return heard; }, 200);
    }
    // More than one probe may have been heard, so all their lines are removed.
    m_journal.removeAll(QStringLiteral("probe probe {}"));
    return heard;
}

// The full stop belongs to the search text: without it port 1883 would also match 18830.
int TestHxMqttService::connectionsToPasswordPort() const
{
    return m_broker->log().count(QStringLiteral(" on port %1.").arg(m_broker->passwordPort()));
}

// A publish without a message topic is refused with the return value 0 and a warning, and must not
// disturb the connection. The watcher has to see exactly the two messages that were sent after the
// topic was set.
void TestHxMqttService::publishNeedsMessageTopic()
{
    QVERIFY(ensureConnected());
    HxTestMqttClient watcher;
    QCOMPARE(watcher.connectToBroker(m_broker->anonymousPort()), 0);
    // "#" matches the topics of any level, so a refused message would be seen whatever topic it
    // had gone out on.
    QVERIFY(watcher.subscribe(QStringLiteral("#"), 2));

    // Has to be announced before the call; the test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "publish: no message topic set; message not sent");
    QCOMPARE(m_service->publish(QStringLiteral("{\"path\":\"lost\"}")), quint16(0));
    m_service->setMessageTopic(QStringLiteral("room/out"));
    QVERIFY(m_service->publish(QStringLiteral("{\"path\":\"kept\"}")) != 0);
    // One publisher's messages keep their order: once the one after it has
    // come, the refused message is known never to come.
    QVERIFY(m_service->publish(QStringLiteral("{\"path\":\"after\"}")) != 0);
    QVERIFY(watcher.waitForMessages(2));
    QCOMPARE(watcher.messages().size(), 2);
    QCOMPARE(watcher.messages().at(0).topic, QStringLiteral("room/out"));
    QCOMPARE(watcher.messages().at(0).payload, QByteArray("{\"path\":\"kept\"}"));
    QCOMPARE(watcher.messages().at(1).payload, QByteArray("{\"path\":\"after\"}"));
    // The connection survived the refused message.
    QVERIFY(m_service->isConnectedToHost());
    QVERIFY(ensureDisconnected());
}

// Topics recorded while disconnected must be subscribed on connecting, with the QoS first given,
// and before the listeners hear of the connection. The expected order is the connected() signal,
// then onConnected() of the listeners.
void TestHxMqttService::topicsRecordedBeforeConnectingAreSubscribed()
{
    QVERIFY(ensureDisconnected());
    m_service->subscribe(QStringLiteral("room/chat_1"), 1);
    m_service->subscribe(QStringLiteral("room/sys_1"), 2);
    m_service->subscribe(QStringLiteral("room/chat_1"), 0); // the first QoS stays

    // Listens on two paths: "probe" for the message sent from inside onConnected(), and "chat/msg"
    // for the one the peer sends later.
    MessageListener chat(QStringLiteral("chat"), {QStringLiteral("chat/msg"), QStringLiteral("probe")},
                         &m_journal);
    ConnectionListener watcher(QStringLiteral("watcher"), &m_journal);
    // Heard from inside onConnected(): our own message only comes back if
    // the topics were subscribed before the listeners were called.
    watcher.onConnectedHook = [this] {
        m_service->setMessageTopic(QStringLiteral("room/chat_1"));
        m_service->publish(QStringLiteral(R"({"path":"probe","data":{"n":1}})"));
    };
    m_service->attach(&chat);
    m_service->attach(&watcher);
    auto signalFirst = connect(m_service, &HxMqttService::connected, this,
                               [this] { m_journal << QStringLiteral("signal connected"); });

    QVERIFY(ensureConnected());
    // Taken off again because the service lives on, and later connections would write this line
    // into other tests' journals.
    disconnect(signalFirst);
    QTRY_VERIFY(m_journal.contains(QStringLiteral("chat probe {\"n\":1}")));
    // Only the first two lines are compared; the probe's line comes after them.
    QCOMPARE(m_journal.mid(0, 2), QStringList({"signal connected", "watcher connected"}));

    QVERIFY(sendThenBarrier(QStringLiteral("room/sys_1"), R"({"path":"chat/msg","data":{"t":"早"}})"));
    QVERIFY(m_journal.contains(QStringLiteral("chat chat/msg {\"t\":\"早\"}")));

    const QString clientId = m_service->clientId();
    // The broker logs a subscription as client id, QoS and topic. The line with QoS 1 must be
    // there, and the one with QoS 0 from the repeated call must not.
    QTRY_VERIFY(m_broker->log().contains(clientId + QStringLiteral(" 1 room/chat_1")));
    QVERIFY(m_broker->log().contains(clientId + QStringLiteral(" 2 room/sys_1")));
    QVERIFY(!m_broker->log().contains(clientId + QStringLiteral(" 0 room/chat_1")));
}

// subscribe() on a standing connection only records the topic. The message with n 1 is therefore
// not heard, and the one with n 2 is, after a reconnection.
void TestHxMqttService::topicRecordedWhileConnectedWaitsForNextConnection()
{
    QVERIFY(ensureConnected());
    MessageListener late(QStringLiteral("late"), {QStringLiteral("late")}, &m_journal);
    m_service->attach(&late);
    m_service->subscribe(QStringLiteral("room/late"), 1);
    QVERIFY(sendThenBarrier(QStringLiteral("room/late"), R"({"path":"late","data":{"n":1}})"));
    QVERIFY(m_journal.isEmpty());

    QVERIFY(ensureDisconnected());
    QVERIFY(ensureConnected());
    // Waits until the broker has logged the subscription; a message published earlier would be
    // dropped.
    QTRY_VERIFY(m_broker->log().contains(m_service->clientId() + QStringLiteral(" 1 room/late")));
    QVERIFY(sendThenBarrier(QStringLiteral("room/late"), R"({"path":"late","data":{"n":2}})"));
    QCOMPARE(m_journal, QStringList {QStringLiteral("late late {\"n\":2}")});
}

// Starts from the subscription to room/late that the previous test left behind. In contrast to
// subscribe(), unsubscribe() acts on the standing connection and also removes the topic from the
// record.
void TestHxMqttService::unsubscribeIsSentAtOnce()
{
    QVERIFY(ensureConnected());
    MessageListener listener(QStringLiteral("u"), {QStringLiteral("u")}, &m_journal);
    m_service->attach(&listener);
    QVERIFY(sendThenBarrier(QStringLiteral("room/late"), R"({"path":"u","data":{"n":1}})"));
    QCOMPARE(m_journal.size(), 1);

    m_service->unsubscribe(QStringLiteral("room/late"));
    // An unsubscription is logged without a QoS, so this text does not match the earlier
    // subscription line, which has a number between id and topic.
    QTRY_VERIFY(m_broker->log().contains(m_service->clientId() + QStringLiteral(" room/late")));
    QVERIFY(sendThenBarrier(QStringLiteral("room/late"), R"({"path":"u","data":{"n":2}})"));
    // Still the one line of the first message: the second one did not arrive.
    QCOMPARE(m_journal.size(), 1);
    // Forgotten for later connections too.
    QVERIFY(ensureDisconnected());
    QVERIFY(ensureConnected());
    QVERIFY(sendThenBarrier(QStringLiteral("room/late"), R"({"path":"u","data":{"n":3}})"));
    QCOMPARE(m_journal.size(), 1);
}

// The second column is the journal expected for the listeners that dispatchesByPath() attaches. An
// empty list means that the payload is dropped without anyone being called.
void TestHxMqttService::dispatchesByPath_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("data object") << QByteArray(R"({"path":"x","data":{"k":1}})")
                                 << QStringList {"A x {\"k\":1}", "B x {\"k\":1}"};
    // Without a "data" member the listener gets the whole object, path included. Its keys come out
    // sorted, so k stands before path.
    QTest::newRow("no data: the whole message")
        << QByteArray(R"({"path":"x","k":2})")
        << QStringList {"A x {\"k\":2,\"path\":\"x\"}", "B x {\"k\":2,\"path\":\"x\"}"};
    // "data" is present but is no object: the listeners are still called, with an empty object and
    // not with the whole message.
    QTest::newRow("data array") << QByteArray(R"({"path":"x","data":[1,2]})")
                                << QStringList {"A x {}", "B x {}"};
    QTest::newRow("data text") << QByteArray(R"({"path":"x","data":"t"})")
                               << QStringList {"A x {}", "B x {}"};
    QTest::newRow("other path") << QByteArray(R"({"path":"y","data":{}})") << QStringList {"C y {}"};
    QTest::newRow("unknown path") << QByteArray(R"({"path":"z","data":{}})") << QStringList();
    QTest::newRow("no path") << QByteArray(R"({"data":{"k":1}})") << QStringList();
    QTest::newRow("empty object") << QByteArray("{}") << QStringList();
    QTest::newRow("array") << QByteArray(R"([{"path":"x"}])") << QStringList();
    QTest::newRow("not JSON") << QByteArray("path=x") << QStringList();
    QTest::newRow("empty payload") << QByteArray() << QStringList();
    // The last path wins, so x is served and C, which listens to y, hears nothing. Inside the data
    // the last k, 2, counts.
    QTest::newRow("repeated keys: the last value")
        << QByteArray(R"({"path":"y","data":{"k":1,"k":2},"path":"x"})")
        << QStringList {"A x {\"k\":2}", "B x {\"k\":2}"};
}

// A has a second path, B names the same path twice, C listens elsewhere and D hears connections
// only. B must still be called once per message, and the calls follow the order of attaching. The
// listeners are locals and leave the service when they are destroyed at the end of the row.
void TestHxMqttService::dispatchesByPath()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, heard);
    QVERIFY(ensureConnected());
    MessageListener a(QStringLiteral("A"), {QStringLiteral("w"), QStringLiteral("x")}, &m_journal);
    MessageListener b(QStringLiteral("B"), {QStringLiteral("x"), QStringLiteral("x")}, &m_journal);
    MessageListener c(QStringLiteral("C"), {QStringLiteral("y")}, &m_journal);
    ConnectionListener d(QStringLiteral("D"), &m_journal);
    // The listeners have different types, so each is cast to the QObject pointer that attach()
    // takes.
    for (QObject *listener : {static_cast<QObject *>(&a), static_cast<QObject *>(&b),
                              static_cast<QObject *>(&c), static_cast<QObject *>(&d)})
        m_service->attach(listener);
    QVERIFY(sendThenBarrier(barrierTopic, payload));
    QCOMPARE(m_journal, heard);
}

// deliveringTopic() has a value while a listener is being called and is empty outside a delivery.
// The same path is sent over two topics to show that the value follows the topic.
void TestHxMqttService::listenersLearnTheTopic()
{
    QVERIFY(ensureConnected());
    m_service->subscribe(QStringLiteral("chat_t1"), 2);
    // The topic was recorded on a standing connection and is subscribed only with the next one.
    QVERIFY(ensureDisconnected());
    QVERIFY(ensureConnected());
    // Both topics are probed, since the check below needs one message from each of them.
    QVERIFY(waitUntilSubscribed(QStringLiteral("chat_t1")));
    QVERIFY(waitUntilSubscribed(barrierTopic));
    MessageListener listener(QStringLiteral("L"), {QStringLiteral("t")}, &m_journal);
    QStringList topics;
    listener.onMessageHook = [&] { topics << m_service->deliveringTopic(); };
    m_service->attach(&listener);
    QVERIFY(sendThenBarrier(QStringLiteral("chat_t1"), R"({"path":"t","data":{}})"));
    QVERIFY(sendThenBarrier(barrierTopic, R"({"path":"t","data":{}})"));
    QCOMPARE(topics, (QStringList {QStringLiteral("chat_t1"), barrierTopic}));
    QCOMPARE(m_service->deliveringTopic(), QString());
    // Takes the topic off the service's record, so the following tests do not subscribe to it
    // again.
    m_service->unsubscribe(QStringLiteral("chat_t1"));
}

// Attaching twice counts once, a destroyed listener drops out by itself, and an object without
// either interface or a null pointer is ignored. The journal must hold one line each from "once"
// and "both", and none from "gone" or "detached".
void TestHxMqttService::attachRules()
{
    QVERIFY(ensureConnected());
    auto *once = new MessageListener(QStringLiteral("once"), {QStringLiteral("r")}, &m_journal);
    m_service->attach(once);
    m_service->attach(once);
    auto *gone = new MessageListener(QStringLiteral("gone"), {QStringLiteral("r")}, &m_journal);
    m_service->attach(gone);
    delete gone; // no detach: destruction is enough
    QObject plain;
    m_service->attach(&plain);
    m_service->attach(nullptr);
    BothListener both(QStringLiteral("both"), {QStringLiteral("r")}, &m_journal);
    m_service->attach(&both);
    MessageListener detached(QStringLiteral("detached"), {QStringLiteral("r")}, &m_journal);
    m_service->attach(&detached);
    m_service->detach(&detached);

    QVERIFY(sendThenBarrier(barrierTopic, R"({"path":"r","data":{}})"));
    QCOMPARE(m_journal, QStringList({"once r {}", "both r {}"}));
    delete once;

    // A listener of both kinds hears the connection too, once.
    m_journal.clear();
    QVERIFY(ensureDisconnected());
    QVERIFY(ensureConnected());
    QCOMPARE(m_journal, QStringList({"both disconnected", "both connected"}));
}

// The list of listeners changes while a message is being delivered. A listener deleted before its
// turn must not be called, the ones behind it must be, and one added meanwhile has to wait for the
// next message.
void TestHxMqttService::listenersMayLeaveDuringDelivery()
{
    QVERIFY(ensureConnected());
    auto *first = new MessageListener(QStringLiteral("first"), {QStringLiteral("l")}, &m_journal);
    auto *second = new MessageListener(QStringLiteral("second"), {QStringLiteral("l")}, &m_journal);
    auto *third = new MessageListener(QStringLiteral("third"), {QStringLiteral("l")}, &m_journal);
    // Shows afterwards that the listener really died inside its own hook.
    QPointer<MessageListener> firstGuard(first);
    // The first one destroys itself and takes the second along; the third
    // is attached during the delivery and hears only the next message.
    MessageListener *fourth = nullptr;
    // Deleting first comes last: it destroys the function object that holds this lambda, so
    // nothing may be used after it.
    first->onMessageHook = [&] {
        delete second;
        fourth = new MessageListener(QStringLiteral("fourth"), {QStringLiteral("l")}, &m_journal);
        m_service->attach(fourth);
        delete first;
    };
    m_service->attach(first);
    m_service->attach(second);
    m_service->attach(third);
    QVERIFY(sendThenBarrier(barrierTopic, R"({"path":"l","data":{"n":1}})"));
    QCOMPARE(m_journal, QStringList({"first l {\"n\":1}", "third l {\"n\":1}"}));
    QVERIFY(firstGuard.isNull());

    m_journal.clear();
    QVERIFY(sendThenBarrier(barrierTopic, R"({"path":"l","data":{"n":2}})"));
    // Fourth was attached after third and is therefore called after it.
    QCOMPARE(m_journal, QStringList({"third l {\"n\":2}", "fourth l {\"n\":2}"}));
    delete third;
    delete fourth;
}

// Kills and restarts the broker twice without ever calling connectToHost(), so the service has to
// come back by itself. It is given no new port either, so the restarted broker must be reached on
// the old one.
void TestHxMqttService::resubscribesAfterBrokerRestart()
{
    QVERIFY(ensureConnected());
    MessageListener listener(QStringLiteral("after"), {QStringLiteral("after")}, &m_journal);
    ConnectionListener watcher(QStringLiteral("watcher"), &m_journal);
    m_service->attach(&listener);
    m_service->attach(&watcher);

    QSignalSpy disconnected(m_service, &HxMqttService::disconnected);
    QSignalSpy connected(m_service, &HxMqttService::connected);
    for (int round = 0; round < 2; ++round) {
        m_broker->kill();
        // The event loop has to run before the service notices that the connection is gone. The
        // spies live through both rounds, so the expected count grows with the round.
        QTRY_COMPARE(disconnected.count(), round + 1);
        QVERIFY(!m_service->isConnectedToHost());
        QVERIFY2(m_broker->restart(), qPrintable(m_broker->errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), round + 1, 15000);
        // The restarted broker kept nothing: only our subscribing again
        // brings the messages back.
        QCOMPARE(m_peer->connectToBroker(m_broker->anonymousPort()), 0);
        // The subscription to room/sys_1 was logged at least once before the first kill, and each
        // round adds one: round 0 needs two lines, round 1 three.
        QTRY_VERIFY(m_broker->log().count(m_service->clientId() + QStringLiteral(" 2 room/sys_1"))
                    >= round + 2);
        QVERIFY(
            sendThenBarrier(QStringLiteral("room/sys_1"),
                            QStringLiteral(R"({"path":"after","data":{"round":%1}})").arg(round).toUtf8()));
    }
    // The complete journal of both rounds. A second notice of the same loss, or a message
    // delivered twice, would show as an extra line.
    QCOMPARE(m_journal,
             QStringList({"watcher disconnected", "watcher connected", "after after {\"round\":0}",
                          "watcher disconnected", "watcher connected", "after after {\"round\":1}"}));
}

// After a refused login the service must stay down and not try again by itself. The broker's log
// tells how many attempts were made, and the captured log must contain neither of the two
// passwords.
void TestHxMqttService::refusedLoginStopsReconnecting()
{
    QVERIFY(ensureDisconnected());
    // Starts before the credentials are set, so the search for the passwords at the end covers
    // their whole use.
    HxTestLogCapture log;
    m_service->setPort(m_broker->passwordPort());
    m_service->setUsername(QStringLiteral("alice"));
    m_service->setPassword("wrong-pw-4711");
    QCOMPARE(m_service->username(), QStringLiteral("alice"));
    QCOMPARE(m_service->password(), QByteArray("wrong-pw-4711"));
    QSignalSpy connected(m_service, &HxMqttService::connected);
    // The count is compared with this value, so connections made earlier do not matter.
    const int before = connectionsToPasswordPort();
    m_service->connectToHost();
    QTRY_COMPARE(connectionsToPasswordPort(), before + 1);
    QTRY_VERIFY(log.text().contains(QLatin1String("mqtt connect error:  65539")));
    // A reconnection would come after a second; none may come at all.
    QTest::qWait(2500);
    QCOMPARE(connectionsToPasswordPort(), before + 1);
    QCOMPARE(connected.count(), 0);

    // The right password and a new connectToHost() get in.
    m_service->setPassword("s3cret");
    QVERIFY(ensureConnected());
    QVERIFY(ensureDisconnected());
    QVERIFY(!log.text().contains(QLatin1String("wrong-pw-4711")));
    QVERIFY(!log.text().contains(QLatin1String("s3cret")));
    // The service is shared, so the port and the empty login are put back for the tests that
    // follow.
    m_service->setPort(m_broker->anonymousPort());
    m_service->setUsername(QString());
    m_service->setPassword(QByteArray());
}

// Publishes the same text twice. Both must get an id other than 0, and the ids must differ
// although the content is equal. The message read back shows the topic, the QoS and that it is not
// retained.
void TestHxMqttService::publishUsesMessageTopicWithQos2()
{
    QVERIFY(ensureConnected());
    HxTestMqttClient watcher;
    QCOMPARE(watcher.connectToBroker(m_broker->anonymousPort()), 0);
    QVERIFY(watcher.subscribe(QStringLiteral("room/manage_9"), 2));
    m_service->setMessageTopic(QStringLiteral("room/manage_9"));
    const QString text = QStringLiteral(R"({"path":"chat/send","data":{"text":"同学们好"}})");
    const quint16 first = m_service->publish(text);
    const quint16 second = m_service->publish(text);
    QVERIFY(first != 0 && second != 0 && first != second);
    QVERIFY(watcher.waitForMessages(2));
    const HxTestMqttMessage message = watcher.messages().at(0);
    QCOMPARE(message.topic, QStringLiteral("room/manage_9"));
    QCOMPARE(message.payload, text.toUtf8());
    QCOMPARE(message.qos, 2);
    QVERIFY(!message.retained);
}

// The watcher is attached once the connection stands, so its journal holds the loss alone, and
// exactly once.
void TestHxMqttService::disconnectFromHostStaysDown()
{
    QVERIFY(ensureConnected());
    ConnectionListener watcher(QStringLiteral("watcher"), &m_journal);
    m_service->attach(&watcher);
    QVERIFY(ensureDisconnected());
    QCOMPARE(m_journal, QStringList {QStringLiteral("watcher disconnected")});
    QVERIFY(!m_service->isConnectedToHost());
}

namespace {

// Counts the failed attempts in the captured log. The text, with its two spaces, has to match the
// logged line exactly.
int failedReconnections(const HxTestLogCapture &log)
{
    return log.text().count(QStringLiteral("mqtt connect error:  %1").arg(2 /* MMQ::TransportError */));
}

} // namespace

// Publishes a numbered stream while the broker is killed and restarted twice, and expects every
// message that publish() accepted to arrive once and in order. The service has to hold on to what
// it takes during an outage and send it after reconnecting.
void TestHxMqttService::brokerKilledTwiceDuringAStreamLosesNothing()
{
    QVERIFY(ensureConnected());
    HxTestLogCapture log;
    const QString topic = QStringLiteral("room/stream");
    m_service->setMessageTopic(topic);
    HxTestMqttClient subscriber;
    QCOMPARE(subscriber.connectToBroker(m_broker->anonymousPort()), 0);
    QVERIFY(subscriber.subscribe(topic, 2));

    // The accepted messages in order, which is what the subscriber must have at the end. Its size
    // also gives the next number, so the numbers run from 0 without a gap.
    QStringList sent;
    // The stream's pace; a wait for an event would stop the stream.
    const auto publishNext = [&] {
        const QString message = QStringLiteral(R"({"path":"stream","data":{"seq":%1}})").arg(sent.size());
        // An id of 0 means refused; the message is not recorded, and the caller's QVERIFY ends the
        // test.
        if (m_service->publish(message) == 0)
            return false;
        sent << message;
        QTest::qWait(10);
        return true;
    };
    for (int kill = 0; kill < 2; ++kill) {
        for (int i = 0; i < 30; ++i)
            QVERIFY(publishNext());
        // Whatever the broker had taken has reached the subscriber: a broker
        // without persistence cannot lose it in the crash.
        QTRY_COMPARE(subscriber.messages(topic).size(), sent.size());
        m_broker->kill();
        // Published on into the dead connection, and on once it is known dead,
        // until the first attempt to come back has failed.
        const int failedBefore = failedReconnections(log);
        // Limits the loop to five seconds, so a service that never tries again makes the test fail
        // and not hang.
        QElapsedTimer down;
        down.start();
        while (failedReconnections(log) == failedBefore && down.elapsed() < 5000)
            QVERIFY(publishNext());
        QVERIFY(!m_service->isConnectedToHost());
        // The next attempt comes 2 s later: the subscriber is back first.
        QVERIFY2(m_broker->restart(), qPrintable(m_broker->errorString()));
        QCOMPARE(subscriber.connectToBroker(m_broker->anonymousPort()), 0);
        QVERIFY(subscriber.subscribe(topic, 2));
        // A condition of the test itself. Had the service come back first, its messages would have
        // gone out with nobody subscribed, and their loss would say nothing about the service.
        QVERIFY2(!m_service->isConnectedToHost(), "the service came back before the subscriber");
        QElapsedTimer back;
        back.start();
        while (!m_service->isConnectedToHost() && back.elapsed() < 10000)
            QVERIFY(publishNext());
        QVERIFY(m_service->isConnectedToHost());
    }
    for (int i = 0; i < 30; ++i)
        QVERIFY(publishNext());

    // Waits for the number first; the comparison of the contents then finds messages that are
    // swapped or doubled.
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(topic).size(), sent.size(), 15000);
    QStringList received;
    for (const HxTestMqttMessage &message : subscriber.messages(topic))
        received << QString::fromUtf8(message.payload);
    QCOMPARE(received, sent);
    // The fixed bursts make up 90 messages, twice 30 before a kill and 30 at the end. More than 60
    // must therefore have been published during the outages, or the test has shown too little.
    QVERIFY(sent.size() > 150);
}

// The limit is inclusive: 1048576 bytes are delivered and 1048577 are not.
void TestHxMqttService::oversizedPayloadsAreDropped_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("1 MiB") << 1024 * 1024 << true;
    QTest::newRow("1 MiB and a byte") << 1024 * 1024 + 1 << false;
    QTest::newRow("8 MiB") << 8 * 1024 * 1024 << false;
}

// The payload is sent on the barrier's topic, so the barrier arriving behind it also shows that an
// oversized message does not cost the connection or block the next one.
void TestHxMqttService::oversizedPayloadsAreDropped()
{
    QFETCH(int, size);
    QFETCH(bool, delivered);
    QVERIFY(ensureConnected());
    MessageListener big(QStringLiteral("big"), {QStringLiteral("big")}, &m_journal);
    m_service->attach(&big);
    // A message the listener would take, padded to the size.
    const QByteArray frame = R"({"path":"big","data":{"pad":""}})";
    QByteArray payload = frame;
    // Three characters from the end is the spot between the two quotes of the empty "pad" value.
    // The frame is 32 bytes long, so 1 MiB takes 1048544 times the letter x.
    payload.insert(frame.size() - 3, QByteArray(size - frame.size(), 'x'));
    QCOMPARE(payload.size(), size);
    // The padded text is still a valid object, so the size is the one reason left for dropping it.
    QVERIFY(QJsonDocument::fromJson(payload).isObject());
    if (!delivered) {
        // The test also fails if this warning does not come, so an oversized message may not
        // vanish silently.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("^message of %1 bytes on room/barrier dropped").arg(size)));
    }
    QVERIFY(sendThenBarrier(barrierTopic, payload));
    QCOMPARE(m_journal.size(), delivered ? 1 : 0);
}

// The second field of statm is the resident size in pages, counted here as 4096 bytes each.
// Returns -1 where the file cannot be opened, and a missing field gives 0; the caller's check for
// a value above 0 catches both.
static qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

// Sends the same payload over and over and measures how much the process has grown, so memory kept
// per message adds up to something visible.
void TestHxMqttService::repeatedKeysLeaveNothingBehind()
{
    // What anyone in a room can send: messages inside the size limit, each
    // almost all one repeated key with an array value. Twenty of them once
    // kept about 240 MiB.
    QVERIFY(ensureConnected());
    MessageListener room(QStringLiteral("room"), {QStringLiteral("chat")}, &m_journal);
    m_service->attach(&room);
    const QByteArray head = R"({"path":"chat","data":{)";
    QByteArray payload = head;
    // A piece is 7 bytes long, so the loop stops at 1048566 bytes at most. The 8 bytes of the
    // closing part bring that to 1048574, just inside the limit. The text then holds about 150,000
    // repetitions of the empty key.
    while (payload.size() < 1024 * 1024 - 16)
        payload += R"("":[0],)";
    payload += R"("":[1]}})";
    QVERIFY(payload.size() <= 1024 * 1024);

    QVERIFY(sendThenBarrier(barrierTopic, payload)); // the allocator's first growth
    // Taken after the first message, so one-time growth is not counted against the twenty that
    // follow.
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    for (int i = 0; i < 20; ++i)
        QVERIFY(sendThenBarrier(barrierTopic, payload));
    const qint64 grown = residentBytes() - before;
#ifndef __SANITIZE_ADDRESS__
    // 48 MiB over twenty messages allows about 2.4 MiB each, which leaves room for the allocator's
    // own fluctuation. The shift by 20 turns bytes into MiB for the message.
    QVERIFY2(grown < 48 * 1024 * 1024, qPrintable(QStringLiteral("%1 MiB kept").arg(grown >> 20)));
#else
    // AddressSanitizer holds freed memory back for a while, and reports a
    // leak at the end instead.
    Q_UNUSED(grown)
#endif
    QCOMPARE(m_journal.size(), 21);
    // Out of all the repetitions one key is left, with the value that came last, [1] and not [0].
    QCOMPARE(m_journal.last(), QStringLiteral("room chat {\"\":[1]}"));
}

// No GUI is needed, but the waits depend on the event loop of the application object that this
// macro creates.
QTEST_GUILESS_MAIN(TestHxMqttService)
#include "tst_hxmqttservice.moc"
