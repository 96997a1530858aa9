/*
 * Tests the MQTT broker wrapper and the MQTT test client against each other. connack() and
 * publishSubscribe() use one broker that initTestCase() starts with two users, an anonymous port
 * and a password port. The cases that kill or stop a broker start their own, so the shared one
 * stays up for the rest. Rows of publishSubscribe() meet on that shared broker, so each has its
 * own topic and takes its retained message away again.
 */
#include "hxtestbroker.h"
#include "hxtestmqttclient.h"
#include "hxtestutils.h"

#include <QSignalSpy>
#include <QTest>

class TestHxTestBroker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connack_data();
    void connack();
    void publishSubscribe_data();
    void publishSubscribe();
    void killAndRestartOnTheSamePorts();
    void stopEndsOnSigterm();
    void instancesAreIsolated();

private:
    HxTestBroker *m_broker = nullptr;
};

void TestHxTestBroker::initTestCase()
{
    m_broker = new HxTestBroker(this);
    m_broker->addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
    // The space and the colon check that a password with separator characters reaches the broker
    // whole.
    m_broker->addUser(QStringLiteral("bob"), QStringLiteral("pa ss:word"));
    // A failure here makes Qt Test skip the test functions, so they can rely on a running broker.
    QVERIFY2(m_broker->start(), qPrintable(m_broker->errorString()));
    QVERIFY(m_broker->anonymousPort() != m_broker->passwordPort());
}

void TestHxTestBroker::cleanupTestCase()
{
    // Also runs when initTestCase() failed. Deleting the broker takes it off its parent's child
    // list, so it is not deleted a second time.
    delete m_broker;
}

void TestHxTestBroker::connack_data()
{
    QTest::addColumn<bool>("passwordListener");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");

    QTest::newRow("anonymous listener") << false << QString() << QString() << 0;
    QTest::newRow("good password") << true << "alice"
                                   << "s3cret" << 0;
    QTest::newRow("second user") << true << "bob"
                                 << "pa ss:word" << 0;
    // 5 is "not authorized" in MQTT 3.1.1. The protocol also has 4 for a bad user name or
    // password, but these rows expect 5 for each refusal.
    QTest::newRow("bad password") << true << "alice"
                                  << "wrong" << 5;
    QTest::newRow("unknown user") << true << "mallory"
                                  << "s3cret" << 5;
    // The null user name makes connack() skip setCredentials(), so the client connects without
    // any.
    QTest::newRow("anonymous on password listener") << true << QString() << QString() << 5;
}

void TestHxTestBroker::connack()
{
    QFETCH(bool, passwordListener);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, code);

    HxTestMqttClient client;
    if (!user.isNull())
        client.setCredentials(user, password);
    const quint16 port = passwordListener ? m_broker->passwordPort() : m_broker->anonymousPort();
    QCOMPARE(client.connectToBroker(port), code);
    QCOMPARE(client.isConnected(), code == 0);
}

void TestHxTestBroker::publishSubscribe_data()
{
    QTest::addColumn<int>("qos");
    QTest::addColumn<bool>("retain");

    QTest::newRow("qos 0") << 0 << false;
    QTest::newRow("qos 1") << 1 << false;
    QTest::newRow("qos 2") << 2 << false;
    QTest::newRow("retained before subscribing") << 1 << true;
}

void TestHxTestBroker::publishSubscribe()
{
    QFETCH(int, qos);
    QFETCH(bool, retain);

    // The row's tag becomes a single topic level: "qos 1" gives class/qos_1/message, which the
    // filter class/+/message matches.
    const QString topic = QStringLiteral("class/%1/message")
                              .arg(QTest::currentDataTag())
                              .replace(QLatin1Char(' '), QLatin1Char('_'));
    const QByteArray payload
        = QStringLiteral("{\"path\":\"/board\",\"data\":\"老师好 %1\"}").arg(qos).toUtf8();

    HxTestMqttClient publisher;
    publisher.setCredentials(QStringLiteral("alice"), QStringLiteral("s3cret"));
    QCOMPARE(publisher.connectToBroker(m_broker->passwordPort()), 0);
    HxTestMqttClient subscriber;
    QCOMPARE(subscriber.connectToBroker(m_broker->anonymousPort()), 0);

    // The order decides the retained flag: a broker sets it on a stored message sent to a new
    // subscriber, but clears it when forwarding to one that is already subscribed.
    if (retain)
        QVERIFY2(publisher.publish(topic, payload, qos, true), qPrintable(publisher.errorString()));
    // Delivery uses the lower of the publisher's and the subscription's QoS. Subscribing with 2
    // lets each message arrive with the QoS it was published with, which is compared below.
    QVERIFY(subscriber.subscribe(QStringLiteral("class/+/message"), 2));
    QSignalSpy spy(&subscriber, &HxTestMqttClient::messageReceived);
    if (!retain)
        QVERIFY2(publisher.publish(topic, payload, qos), qPrintable(publisher.errorString()));
    // A + stands for exactly one level, so this four-level topic must not match.
    QVERIFY(publisher.publish(QStringLiteral("class/other/topic/deeper"), "not for the subscriber", 1));

    QVERIFY2(subscriber.waitForMessages(1), qPrintable(m_broker->log()));
    QTRY_COMPARE(spy.count(), 1);
    QTest::qWait(100); // time for a wrongly delivered second message
    const QList<HxTestMqttMessage> messages = subscriber.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().topic, topic);
    QCOMPARE(messages.first().payload, payload);
    QCOMPARE(messages.first().qos, qos);
    QCOMPARE(messages.first().retained, retain);
    QCOMPARE(subscriber.messages(topic).size(), 1);

    // A retained publish with an empty payload makes the broker drop the message stored for that
    // topic.
    if (retain) // leave no retained message for the other rows
        QVERIFY(publisher.publish(topic, QByteArray(), 1, true));
}

void TestHxTestBroker::killAndRestartOnTheSamePorts()
{
    HxTestBroker broker;
    broker.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    const quint16 anonymousPort = broker.anonymousPort();
    const quint16 passwordPort = broker.passwordPort();

    // The fixed client id gives the log check below a word to look for.
    HxTestMqttClient client(QStringLiteral("survivor"));
    QCOMPARE(client.connectToBroker(anonymousPort), 0);
    broker.kill();
    QVERIFY(!broker.isRunning());
    QVERIFY(client.waitForDisconnected());
    QVERIFY(!hxtest::isPortOpen(anonymousPort));
    QVERIFY(!hxtest::isPortOpen(passwordPort));
    // Nothing listens now, so there is no CONNACK code to return; -1 stands apart from the codes 0
    // to 5.
    QCOMPARE(client.connectToBroker(anonymousPort, 500), -1);
    // The log must survive a SIGKILL, or it is useless when it matters.
    QVERIFY2(broker.log().contains(QLatin1String("survivor")), qPrintable(broker.log()));

    QVERIFY2(broker.restart(), qPrintable(broker.errorString()));
    QCOMPARE(broker.anonymousPort(), anonymousPort);
    QCOMPARE(broker.passwordPort(), passwordPort);
    QCOMPARE(client.connectToBroker(anonymousPort), 0);
    // Users added before the first start must still be known after the restart.
    HxTestMqttClient authenticated;
    authenticated.setCredentials(QStringLiteral("alice"), QStringLiteral("s3cret"));
    QCOMPARE(authenticated.connectToBroker(passwordPort), 0);
}

void TestHxTestBroker::stopEndsOnSigterm()
{
    HxTestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    HxTestMqttClient client;
    QCOMPARE(client.connectToBroker(broker.anonymousPort()), 0);

    QVERIFY(broker.stop());
    QVERIFY(client.waitForDisconnected());
    // A broker ended by SIGKILL could not write this line, so it shows that SIGTERM was enough.
    QVERIFY2(broker.log().contains(QLatin1String("terminating")), qPrintable(broker.log()));
}

void TestHxTestBroker::instancesAreIsolated()
{
    HxTestBroker other;
    QVERIFY2(other.start(), qPrintable(other.errorString()));
    QVERIFY(other.anonymousPort() != m_broker->anonymousPort());
    QVERIFY(other.directory() != m_broker->directory());

    HxTestMqttClient here;
    HxTestMqttClient there;
    QCOMPARE(here.connectToBroker(m_broker->anonymousPort()), 0);
    QCOMPARE(there.connectToBroker(other.anonymousPort()), 0);
    // Subscribing comes first; otherwise the message would be missed even if the two brokers were
    // connected, and the check would prove nothing.
    QVERIFY(there.subscribe(QStringLiteral("shared/topic")));
    QVERIFY(here.publish(QStringLiteral("shared/topic"), "only here", 1));
    // Nothing may arrive, so a passing run waits out the 300 ms.
    QVERIFY(!there.waitForMessages(1, 300));
}

QTEST_GUILESS_MAIN(TestHxTestBroker)

#include "tst_hxtestbroker.moc"
