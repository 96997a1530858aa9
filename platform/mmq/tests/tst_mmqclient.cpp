/*
 * Runs MMQ::Client against a live MQTT broker and checks what the application sees: signals,
 * return values, received messages and the count of queued ones. One broker is started before the
 * first test and shared by the rest, so a test that kills or stops it has to bring it back. The
 * tests make their own clients, usually with a ClientWatch attached before connecting so that no
 * signal is missed. A second, independent MQTT client plays the other side. Results arrive through
 * the event loop, hence the QTRY macros and qWaitFor() after each request.
 */
#include "mmqclient.h"

#include "hxtestbroker.h"
#include "hxtestmqttclient.h"
#include "hxtestutils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using MMQ::Client;
using MMQ::ClientError;
using MMQ::Message;

// Records every signal of a client, and whether it came on the thread the
// client lives in.
class ClientWatch : public QObject
{
public:
    // Has to be made before connectToHost(), or early signals go unrecorded. The watch is the
    // context object of the connections, so they end with it and the lambdas never run on a
    // destroyed watch.
    explicit ClientWatch(Client *client)
    {
        const auto note = [this, client](const QString &what) {
            events << what;
            if (QThread::currentThread() != client->thread())
                wrongThread = true;
        };
        connect(client, &Client::connected, this, [note] { note(QStringLiteral("connected")); });
        connect(client, &Client::disconnected, this, [note] { note(QStringLiteral("disconnected")); });
        // The code is kept twice: as a value in errors, and as text with its number in events, for
        // example "error 65539". Tests that check the order of signals search for that text.
        connect(client, &Client::error, this, [this, note](ClientError code) {
            errors << code;
            note(QStringLiteral("error %1").arg(int(code)));
        });
        connect(client, &Client::received, this, [this, note](const Message &message) {
            messages << message;
            note(QStringLiteral("received"));
        });
    }
    // Matches whole entries only: count("error") is 0 even when "error 65539" was recorded.
    int count(const QString &what) const { return events.count(what); }

    // All signals in one list in the order they came, which lets a test compare the positions of
    // different kinds.
    QStringList events;
    QList<ClientError> errors;
    QList<Message> messages;
    bool wrongThread = false;
};

class TestMmqClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void connectsAndSignalsOnOwnerThread_data();
    void connectsAndSignalsOnOwnerThread();
    void refusedLogin_data();
    void refusedLogin();
    void publishReachesSubscriber_data();
    void publishReachesSubscriber();
    void publishWithoutTopicSendsNothing();
    void receivesEverythingInOrder();
    void unsubscribeStopsDelivery();
    void unreachableBrokerIsRetried();
    void reconnectsAfterBrokerRestart();
    void staysDownWithoutAutoReconnect();
    void disconnectIsCleanAndReversible();
    void persistentSessionKeepsMessagesWhileAway();
    void publishedWhileDownIsSentOnReconnection_data();
    void publishedWhileDownIsSentOnReconnection();
    void fullQueueRefuses();
    void destroyedWhileConnecting();

private:
    std::unique_ptr<Client> anonymousClient();
    bool connectAndWait(Client *client, ClientWatch *watch);

    // Owned by this object through its QObject parent and started in initTestCase().
    HxTestBroker *m_broker = nullptr;
};

// Qt Test calls this once before the tests; if the broker does not start, none of them is run. The
// one account is the accepted case of refusedLogin().
void TestMmqClient::initTestCase()
{
    m_broker = new HxTestBroker(this);
    m_broker->addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
    QVERIFY2(m_broker->start(), qPrintable(m_broker->errorString()));
}

// The port is fixed when the client is made, so a client can only come back after a broker restart
// if the broker listens on the same port again.
std::unique_ptr<Client> TestMmqClient::anonymousClient()
{
    return std::make_unique<Client>(QHostAddress(hxtest::loopbackHost()), m_broker->anonymousPort());
}

// Counts signals instead of asking isConnectedToHost(), so it also works for later connections:
// with one "connected" already recorded, it waits for the second. Returns false if none comes
// within 5 seconds.
bool TestMmqClient::connectAndWait(Client *client, ClientWatch *watch)
{
    const int before = watch->count(QStringLiteral("connected"));
    client->connectToHost();
    return QTest::qWaitFor([&] { return watch->count(QStringLiteral("connected")) > before; }, 5000);
}

void TestMmqClient::connectsAndSignalsOnOwnerThread_data()
{
    QTest::addColumn<bool>("byName");
    QTest::newRow("address") << false;
    QTest::newRow("host name") << true;
}

void TestMmqClient::connectsAndSignalsOnOwnerThread()
{
    QFETCH(bool, byName);
    // No address until one is set: the name, when there is one, is used.
    Client client(QHostAddress(), m_broker->anonymousPort());
    if (byName) {
        // The broker is reached at the loopback address only if the name resolves to it first; a
        // system that puts an IPv6 address first would fail for reasons outside the client.
        const QList<QHostAddress> addresses = QHostInfo::fromName(QStringLiteral("localhost")).addresses();
        if (addresses.isEmpty() || addresses.first() != QHostAddress(hxtest::loopbackHost()))
            QSKIP("localhost does not lead to the broker's address here");
        client.setHostName(QStringLiteral("localhost"));
    } else {
        client.setHost(QHostAddress(hxtest::loopbackHost()));
    }
    ClientWatch watch(&client);
    QVERIFY(!client.isConnectedToHost());
    QVERIFY(connectAndWait(&client, &watch));
    QVERIFY(client.isConnectedToHost());

    // Made before the request, so the acknowledgement cannot slip past the spy.
    QSignalSpy subscribed(&client, &Client::subscribed);
    QVERIFY(client.subscribe(QStringLiteral("owner/thread"), 1) != 0);
    QTRY_COMPARE(subscribed.count(), 1);
    QCOMPARE(subscribed.at(0).at(0).toString(), QStringLiteral("owner/thread"));
    QCOMPARE(subscribed.at(0).at(1).value<quint8>(), quint8(1));

    // The peer publishes only after the subscription is acknowledged. The broker drops a message
    // that has no subscriber yet, and the wait below would then time out.
    HxTestMqttClient peer;
    QCOMPARE(peer.connectToBroker(m_broker->anonymousPort()), 0);
    QVERIFY(peer.publish(QStringLiteral("owner/thread"), "hello", 1));
    QTRY_COMPARE(watch.messages.size(), 1);
    QCOMPARE(watch.messages.at(0).topic(), QStringLiteral("owner/thread"));
    QCOMPARE(watch.messages.at(0).payload(), QByteArray("hello"));
    // A broker delivers at the lower of the publisher's and the subscriber's QoS; both are 1 here.
    QCOMPARE(watch.messages.at(0).qos(), quint8(1));
    QVERIFY(!watch.wrongThread);
    QVERIFY(watch.errors.isEmpty());
}

// One row that must get in and three that must not: a wrong password, a user the broker does not
// know, and no credentials at all.
void TestMmqClient::refusedLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("good password") << "alice" << QByteArray("s3cret") << true;
    QTest::newRow("bad password") << "alice" << QByteArray("wrong") << false;
    QTest::newRow("unknown user") << "mallory" << QByteArray("s3cret") << false;
    QTest::newRow("anonymous") << QString() << QByteArray() << false;
}

void TestMmqClient::refusedLogin()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, password);
    QFETCH(bool, accepted);

    Client client(QHostAddress(hxtest::loopbackHost()), m_broker->passwordPort());
    client.setUsername(user);
    client.setPassword(password);
    ClientWatch watch(&client);
    client.connectToHost();
    if (accepted) {
        QTRY_COMPARE(watch.count(QStringLiteral("connected")), 1);
        QVERIFY(watch.errors.isEmpty());
        return;
    }
    QTRY_COMPARE(watch.errors.size(), 1);
    // Checked as a number and by name, so renumbering the enum fails here even if all code using
    // the name still compiles.
    QCOMPARE(int(watch.errors.at(0)), 65539);
    QCOMPARE(watch.errors.at(0), MMQ::ConnectionRefusedError);
    // Never up, so never down either.
    QCOMPARE(watch.count(QStringLiteral("connected")), 0);
    QCOMPARE(watch.count(QStringLiteral("disconnected")), 0);
    QVERIFY(!client.isConnectedToHost());
}

void TestMmqClient::publishReachesSubscriber_data()
{
    QTest::addColumn<quint8>("qos");
    QTest::addColumn<bool>("retain");
    QTest::newRow("qos 0") << quint8(0) << false;
    QTest::newRow("qos 1") << quint8(1) << false;
    QTest::newRow("qos 2") << quint8(2) << false;
    QTest::newRow("qos 2 retained") << quint8(2) << true;
}

void TestMmqClient::publishReachesSubscriber()
{
    QFETCH(quint8, qos);
    QFETCH(bool, retain);
    // Each row has its own topic: "publish/2/0" for plain QoS 2 and "publish/2/1" for the retained
    // one. A retained message therefore cannot turn up in another row.
    const QString topic = QStringLiteral("publish/%1/%2").arg(qos).arg(retain);

    HxTestMqttClient peer;
    QCOMPARE(peer.connectToBroker(m_broker->anonymousPort()), 0);
    // Subscribed at the highest level so that the broker does not lower the QoS: the peer gets
    // min(qos, 2), which is the level the client sent with.
    QVERIFY(peer.subscribe(topic, 2));

    auto client = anonymousClient();
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));
    QSignalSpy published(client.get(), &Client::published);
    // JSON with Chinese text, so the comparison below also shows that multi-byte UTF-8 passes
    // through unchanged.
    const QByteArray payload = QStringLiteral("{\"path\":\"chat\",\"data\":{\"text\":\"你好\"}}").toUtf8();
    // The message carries id 0; the id that counts is the one publish() returns, and the published
    // signal must name the same one.
    const quint16 id = client->publish(Message(0, topic, payload, qos, retain));
    QVERIFY(id != 0);
    QVERIFY(peer.waitForMessages(1));
    const HxTestMqttMessage received = peer.messages().at(0);
    QCOMPARE(received.topic, topic);
    QCOMPARE(received.payload, payload);
    QCOMPARE(received.qos, int(qos));
    // The broker completes the handshake of the QoS before it is told done.
    QTRY_COMPARE(published.count(), 1);
    QCOMPARE(published.at(0).at(0).value<quint16>(), id);
    // Brokers set the retain flag on messages handed to a new subscription, not on those forwarded
    // to an existing one. The first peer cannot show it, so a second one subscribes after the
    // fact.
    if (retain) {
        HxTestMqttClient late;
        QCOMPARE(late.connectToBroker(m_broker->anonymousPort()), 0);
        QVERIFY(late.subscribe(topic, 2));
        QVERIFY(late.waitForMessages(1));
        QVERIFY(late.messages().at(0).retained);
        QVERIFY(late.publish(topic, QByteArray(), 0, true)); // clear the retained message
    }
}

void TestMmqClient::publishWithoutTopicSendsNothing()
{
    auto client = anonymousClient();
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));
    // Has to come before the call that warns. It also makes the warning compulsory: the test fails
    // if the message is not printed.
    QTest::ignoreMessage(QtWarningMsg, "publish: a message needs a topic; nothing sent");
    QCOMPARE(client->publish(Message(0, QString(), "lost")), quint16(0));

    // The connection is still good for the next message.
    QVERIFY(client->subscribe(QStringLiteral("after/empty"), 0) != 0);
    // The spy may follow the call: the network thread only queues events for this thread, which
    // gets to them when QTRY_COMPARE runs the event loop.
    QSignalSpy subscribed(client.get(), &Client::subscribed);
    QTRY_COMPARE(subscribed.count(), 1);
    // The client is its own subscriber here, so one message shows that both directions still work.
    QVERIFY(client->publish(Message(0, QStringLiteral("after/empty"), "kept")) != 0);
    QTRY_COMPARE(watch.messages.size(), 1);
    QCOMPARE(watch.messages.at(0).payload(), QByteArray("kept"));
    QVERIFY(watch.errors.isEmpty());
}

void TestMmqClient::receivesEverythingInOrder()
{
    auto client = anonymousClient();
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));
    QSignalSpy subscribed(client.get(), &Client::subscribed);
    client->subscribe(QStringLiteral("order"), 1);
    // Without this wait the first numbers could be published before the subscription exists and be
    // lost.
    QTRY_COMPARE(subscribed.count(), 1);

    HxTestMqttClient peer;
    QCOMPARE(peer.connectToBroker(m_broker->anonymousPort()), 0);
    // Enough messages to arrive in many portions, so that an error in handing them from the
    // network thread to this one would show as a gap or a swap. Each payload is its own index.
    const int total = 500;
    for (int i = 0; i < total; ++i)
        QVERIFY(peer.publish(QStringLiteral("order"), QByteArray::number(i), 1));
    QTRY_COMPARE_WITH_TIMEOUT(watch.messages.size(), total, 10000);
    for (int i = 0; i < total; ++i)
        QCOMPARE(watch.messages.at(i).payload(), QByteArray::number(i));
    QVERIFY(!watch.wrongThread);
}

void TestMmqClient::unsubscribeStopsDelivery()
{
    auto client = anonymousClient();
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));
    QSignalSpy subscribed(client.get(), &Client::subscribed);
    QSignalSpy unsubscribed(client.get(), &Client::unsubscribed);
    client->subscribe(QStringLiteral("un/a"), 1);
    client->subscribe(QStringLiteral("un/b"), 1);
    // Both subscriptions have to stand before one is removed, or the silence on "un/a" would prove
    // nothing.
    QTRY_COMPARE(subscribed.count(), 2);
    QVERIFY(client->unsubscribe(QStringLiteral("un/a")) != 0);
    // Until the broker has acknowledged the removal it may still deliver on "un/a", so the peer
    // publishes only afterwards.
    QTRY_COMPARE(unsubscribed.count(), 1);
    QCOMPARE(unsubscribed.at(0).at(0).toString(), QStringLiteral("un/a"));

    HxTestMqttClient peer;
    QCOMPARE(peer.connectToBroker(m_broker->anonymousPort()), 0);
    QVERIFY(peer.publish(QStringLiteral("un/a"), "gone", 1));
    QVERIFY(peer.publish(QStringLiteral("un/b"), "here", 1));
    // The broker keeps one publisher's order, so "here" comes after "gone" would have.
    QTRY_COMPARE(watch.messages.size(), 1);
    QCOMPARE(watch.messages.at(0).payload(), QByteArray("here"));
}

void TestMmqClient::unreachableBrokerIsRetried()
{
    // A port on which nothing listens, so each attempt is refused by the system and not by a
    // broker.
    Client client(QHostAddress(hxtest::loopbackHost()), hxtest::freeLoopbackPort());
    client.setAutoReconnect(true);
    ClientWatch watch(&client);
    client.connectToHost();
    // The first error comes from connectToHost() itself, the second can only come from a retry.
    // Delays start at about one second, so 5 seconds leave room.
    QTRY_VERIFY_WITH_TIMEOUT(watch.errors.size() >= 2, 5000);
    QCOMPARE(watch.errors.at(0), MMQ::TransportError);
    QCOMPARE(watch.errors.at(1), MMQ::TransportError);
    QCOMPARE(watch.count(QStringLiteral("connected")), 0);
    client.disconnectFromHost();
}

void TestMmqClient::reconnectsAfterBrokerRestart()
{
    auto client = anonymousClient();
    client->setAutoReconnect(true);
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));

    // The connection breaks without a request from the client, which has to be reported as an
    // error and not just as a disconnection.
    m_broker->kill();
    QTRY_COMPARE(watch.count(QStringLiteral("disconnected")), 1);
    QVERIFY(watch.errors.contains(MMQ::ConnectionLostError));
    QVERIFY(!client->isConnectedToHost());
    // The client needs the broker back to reconnect, and so do the tests that run after this one.
    QVERIFY2(m_broker->restart(), qPrintable(m_broker->errorString()));
    // Two in total: the first connection and the automatic one. The long limit allows for attempts
    // that fail while the broker starts, each followed by a longer wait.
    QTRY_COMPARE_WITH_TIMEOUT(watch.count(QStringLiteral("connected")), 2, 15000);
    QVERIFY(client->isConnectedToHost());
    // Error first, then the end of the connection, then the new one.
    const int lost = watch.events.indexOf(QStringLiteral("error %1").arg(int(MMQ::ConnectionLostError)));
    QVERIFY(lost >= 0 && lost < watch.events.indexOf(QStringLiteral("disconnected")));
    QVERIFY(!watch.wrongThread);
}

void TestMmqClient::staysDownWithoutAutoReconnect()
{
    auto client = anonymousClient();
    // setAutoReconnect() is not called: staying down is expected of a client with its default
    // settings.
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));
    QVERIFY(m_broker->stop());
    QTRY_COMPARE(watch.count(QStringLiteral("disconnected")), 1);
    QVERIFY2(m_broker->start(), qPrintable(m_broker->errorString()));
    // A reconnection would come after one second.
    QTest::qWait(2500);
    QCOMPARE(watch.count(QStringLiteral("connected")), 1);
    // Only the automatic return is off; an explicit request still works on the same object.
    QVERIFY(connectAndWait(client.get(), &watch));
}

void TestMmqClient::disconnectIsCleanAndReversible()
{
    auto client = anonymousClient();
    client->setAutoReconnect(true);
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));
    client->disconnectFromHost();
    QTRY_COMPARE(watch.count(QStringLiteral("disconnected")), 1);
    // An end the owner asked for is no error, unlike the lost connection in
    // reconnectsAfterBrokerRestart().
    QVERIFY(watch.errors.isEmpty());
    QVERIFY(!client->isConnectedToHost());
    QVERIFY(connectAndWait(client.get(), &watch));
    // Asked for again right away, the connection comes back at once.
    client->disconnectFromHost();
    // No event loop runs between the two calls, so the client has to cope with a new request while
    // the old connection may still be closing. The third "connected" counts the two earlier
    // connections.
    client->connectToHost();
    QTRY_COMPARE(watch.count(QStringLiteral("connected")), 3);
    QVERIFY(watch.errors.isEmpty());
}

void TestMmqClient::persistentSessionKeepsMessagesWhileAway()
{
    auto client = anonymousClient();
    // The broker files a persistent session under the client identifier, so it has to be fixed and
    // the same on both connections.
    client->setClientId(QStringLiteral("mmq-persistent"));
    client->setCleanSession(false);
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));
    QSignalSpy subscribed(client.get(), &Client::subscribed);
    client->subscribe(QStringLiteral("away"), 1);
    QTRY_COMPARE(subscribed.count(), 1);
    client->disconnectFromHost();
    QTRY_COMPARE(watch.count(QStringLiteral("disconnected")), 1);

    HxTestMqttClient peer;
    QCOMPARE(peer.connectToBroker(m_broker->anonymousPort()), 0);
    // QoS 1, since a broker need not keep QoS 0 messages for a client that is away.
    QVERIFY(peer.publish(QStringLiteral("away"), "while away", 1));

    // No subscribe() follows this connection: the message can only arrive if the broker kept both
    // the subscription and the message.
    QVERIFY(connectAndWait(client.get(), &watch));
    QTRY_COMPARE(watch.messages.size(), 1);
    QCOMPARE(watch.messages.at(0).payload(), QByteArray("while away"));

    // A new identifier is a new session, without the old subscription.
    client->disconnectFromHost();
    QTRY_COMPARE(watch.count(QStringLiteral("disconnected")), 2);
    client->setClientId(QStringLiteral("mmq-other"));
    QVERIFY(peer.publish(QStringLiteral("away"), "for the old session", 1));
    QVERIFY(connectAndWait(client.get(), &watch));
    QCOMPARE(client->clientId(), QStringLiteral("mmq-other"));
    // Absence is shown with a barrier: had the old subscription carried over, "for the old
    // session" would have come before the barrier. The second message overall being "barrier"
    // rules that out; the first is "while away" from above.
    QVERIFY(client->subscribe(QStringLiteral("away/barrier"), 1) != 0);
    QTRY_COMPARE(subscribed.count(), 2);
    QVERIFY(peer.publish(QStringLiteral("away/barrier"), "barrier", 1));
    QTRY_COMPARE(watch.messages.size(), 2);
    QCOMPARE(watch.messages.at(1).payload(), QByteArray("barrier"));
}

void TestMmqClient::publishedWhileDownIsSentOnReconnection_data()
{
    QTest::addColumn<bool>("cleanSession");
    QTest::addColumn<int>("qos");
    // MQTT keeps the order of one QoS; the broker hands on a QoS 2 message
    // only once its handshake is done, so mixed levels may overtake.
    QTest::newRow("clean session, QoS 1") << true << 1;
    QTest::newRow("persistent session, QoS 2") << false << 2;
}

void TestMmqClient::publishedWhileDownIsSentOnReconnection()
{
    QFETCH(bool, cleanSession);
    QFETCH(int, qos);
    auto client = anonymousClient();
    client->setAutoReconnect(true);
    client->setCleanSession(cleanSession);
    // A separate identifier for each row, "mmq-offline-1" and "mmq-offline-0", keeps the session
    // of one row from affecting the other.
    client->setClientId(QStringLiteral("mmq-offline-%1").arg(cleanSession));
    ClientWatch watch(client.get());
    QVERIFY(connectAndWait(client.get(), &watch));

    m_broker->kill();
    QTRY_COMPARE(watch.count(QStringLiteral("disconnected")), 1);
    const QString topic = QStringLiteral("offline/%1").arg(cleanSession);
    // With the connection down, publish() still returns an id for QoS 1 and 2: the message is kept
    // and sent later.
    QVERIFY(client->publish(Message(0, topic, "one", qos)) != 0);
    QVERIFY(client->publish(Message(0, topic, "two", qos)) != 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^publish to .* not sent")));
    // QoS 0 promises no delivery, so it is not kept: publish() warns and returns 0. It sits
    // between "two" and "three" to show that it neither takes a place in the queue nor disturbs
    // the order.
    QCOMPARE(client->publish(Message(0, topic, "at most once", 0)), quint16(0));
    QVERIFY(client->publish(Message(0, topic, "three", qos)) != 0);
    QCOMPARE(client->queuedMessageCount(), 3);

    // The first attempt to come back has failed; the next comes 2 s later,
    // time enough for the broker and a subscriber to be there first.
    QTRY_VERIFY_WITH_TIMEOUT(watch.errors.count(MMQ::TransportError) >= 1, 5000);
    QVERIFY2(m_broker->restart(), qPrintable(m_broker->errorString()));
    HxTestMqttClient peer;
    QCOMPARE(peer.connectToBroker(m_broker->anonymousPort()), 0);
    QVERIFY(peer.subscribe(topic, 2));
    // Guards the premise of the test. The messages are not retained, so if the client returned
    // first the broker would drop them for want of a subscriber and the failure below would
    // mislead.
    QVERIFY2(!client->isConnectedToHost(), "the client came back before the subscriber");

    QTRY_COMPARE_WITH_TIMEOUT(watch.count(QStringLiteral("connected")), 2, 10000);
    QVERIFY(peer.waitForMessages(3));
    QStringList payloads;
    for (const HxTestMqttMessage &message : peer.messages())
        payloads << QString::fromUtf8(message.payload);
    QCOMPARE(payloads, (QStringList {"one", "two", "three"}));
    // Retried because a message leaves the queue on the broker's acknowledgement, which may arrive
    // after the peer already has its copy.
    QTRY_COMPARE(client->queuedMessageCount(), 0);
}

void TestMmqClient::fullQueueRefuses()
{
    auto client = anonymousClient();
    QCOMPARE(client->maxQueuedMessages(), 1000);
    // Lowered so that three messages fill the queue; the default was checked just before.
    client->setMaxQueuedMessages(3);
    QCOMPARE(client->maxQueuedMessages(), 3);
    ClientWatch watch(client.get());
    // Never connected yet: the queue fills, and the fourth is refused.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(client->publish(Message(0, QStringLiteral("full"), QByteArray::number(i), 1)) != 0);
    // The pattern covers the start of the warning only, up to the count, which is the limit set
    // above.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^publish to \"full\" refused: 3 messages")));
    QCOMPARE(client->publish(Message(0, QStringLiteral("full"), "4", 1)), quint16(0));
    QCOMPARE(client->queuedMessageCount(), 3);

    HxTestMqttClient peer;
    QCOMPARE(peer.connectToBroker(m_broker->anonymousPort()), 0);
    QVERIFY(peer.subscribe(QStringLiteral("full"), 2));
    QSignalSpy published(client.get(), &Client::published);
    QVERIFY(connectAndWait(client.get(), &watch));
    QVERIFY(peer.waitForMessages(3));
    QTRY_COMPARE(published.count(), 3);
    // Compared without retrying, so a message has to be out of the queue by the time its published
    // signal arrives.
    QCOMPARE(client->queuedMessageCount(), 0);
    // Room again once the broker has them.
    QVERIFY(client->publish(Message(0, QStringLiteral("full"), "5", 1)) != 0);
    // The peer counts from its start: three from the queue plus this one. The refused "4" never
    // appears.
    QVERIFY(peer.waitForMessages(4));
    QCOMPARE(peer.messages().last().payload, QByteArray("5"));
}

namespace {

// Linux lists each thread of a process as a directory in /proc/self/task, so the number of entries
// is the number of live threads, whoever started them.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

void TestMmqClient::destroyedWhileConnecting()
{
    // Taken before the first client, so threads that belong to the test program itself are not
    // held against the clients.
    const int threadsBefore = threadCount();
    QSet<QString> ids;
    // The remainder of i by 3 picks the moment of destruction: 7 rounds at once, 7 after a
    // millisecond, 6 after the connection is up. Reconnecting is switched on so that a surviving
    // thread would keep trying.
    for (int i = 0; i < 20; ++i) {
        auto client = anonymousClient();
        const QString id = QStringLiteral("mmq-gone-%1").arg(i);
        ids << id;
        client->setClientId(id);
        client->setAutoReconnect(true);
        QSignalSpy connected(client.get(), &Client::connected);
        client->connectToHost();
        // Spread the moment of destruction over the connection's making:
        // before the socket, while the broker answers, once it is up.
        if (i % 3 == 1)
            QTest::qWait(1);
        else if (i % 3 == 2)
            QVERIFY(connected.wait(5000));
        // Times the destructor alone, without the waits above.
        QElapsedTimer destruction;
        destruction.start();
        client.reset();
        // The network thread ends with the client instead of lingering.
        QVERIFY2(destruction.elapsed() < 2000, qPrintable(QString::number(destruction.elapsed())));
    }
    // Retried because the system may list a thread for a moment after it has ended. Fewer threads
    // than before are fine, since others may have finished meanwhile.
    QTRY_VERIFY(threadCount() <= threadsBefore);
    // Every connection the broker saw has ended: no thread of a destroyed
    // client keeps one open or makes a new one.
    const auto open = [this, &ids] {
        QStringList stillOpen;
        const QString log = m_broker->log();
        for (const QString &id : qAsConst(ids)) {
            // The space after the identifier matters: without it, "mmq-gone-1" would also match
            // the lines of "mmq-gone-10" to "mmq-gone-19". The ending texts below likewise have a
            // space or a comma there.
            const int connects = log.count(QStringLiteral(" as %1 ").arg(id));
            int ends = 0;
            for (const char *end :
                 {"Client %1 closed its connection", "Client %1 disconnected", "Socket error on client %1,"})
                ends += log.count(QString::fromLatin1(end).arg(id));
            if (connects > ends)
                stillOpen << id;
        }
        return stillOpen;
    };
    // The lambda is called again at each retry, since the broker may log an ending a little after
    // the client is gone.
    QTRY_COMPARE(open(), QStringList());
    // At least those destroyed once up were seen by the broker.
    int seen = 0;
    for (const QString &id : qAsConst(ids))
        seen += m_broker->log().contains(QStringLiteral(" as %1 ").arg(id)) ? 1 : 0;
    // Six rounds waited for the connected signal: i = 2, 5, 8, 11, 14 and 17. Fewer identifiers in
    // the log would mean that the check for open connections had looked at the wrong text and
    // passed on nothing.
    QVERIFY2(seen >= 6, qPrintable(m_broker->log().right(2000)));
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included after it because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMmqClient)
#include "tst_mmqclient.moc"
