// The lucky draw's back-end against the classroom server peer: the bodies
// the server receives, what the state and history replies give, the winners
// a draw-end message brings, and the lines it writes on the way.
#include "hxclassroomtest.h"

#include <hxcancelmessageinterface.h>
#include <hxendmessageinterface.h>
#include <hxhttphandler.h>
#include <hxkernel.h>
#include <hxlogdatahandler.h>
#include <hxlogdatahandlerlist.h>
#include <hxstartmessageinterface.h>
#include <hxtestclassroomserver.h>
#include <hxtestlogcapture.h>
#include <hxwebservice.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using Json = QJsonObject;

namespace {

// A null text leaves its key out, while an empty one that is not null is stored, so QString()
// stands for a missing key in the rows below.
QVariantMap student(const QString &name, const QString &id)
{
    QVariantMap map;
    if (!name.isNull())
        map.insert("userName", name);
    if (!id.isNull())
        map.insert("userID", id);
    return map;
}

// "name/id" per winner of a round.
QStringList winnersOf(HxLogDataHandler *handler)
{
    QStringList result;
    for (int row = 0; row < handler->list()->size(); ++row)
        result << handler->list()->at(row)->userName() + "/" + handler->list()->at(row)->userID();
    return result;
}

} // namespace

// Runs the back-end against one server object that answers web requests and publishes room
// messages. All tests share it, and init() clears only the recorded requests, so a test that sends
// requests sets the answers it needs first.
class tst_HxLuckyDrawBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void announcingBodies_data();
    void announcingBodies();
    void stateReply_data();
    void stateReply();
    void history_data();
    void history();
    void historyOfWrongType();
    void failedAfterRetries_data();
    void failedAfterRetries();
    void endMessageFillsWinners();
    void startAndCancelMessages();
    void onlyTheOwnCancelIsConfirmed();
    void kernel();

private:
    // Serves as a fence: the tests take messages published before the probe as delivered once this
    // returns true. That lets them check that a signal did not come without waiting a fixed time.
    bool roomIsHeard()
    {
        return hxtest::roomIsHeard([this] { m_server.publish("test/probe", Json {{"n", 1}}); });
    }

    HxTestClassroomServer m_server;
};

void tst_HxLuckyDrawBackend::initTestCase()
{
    // The addresses used in the next step are read from the server, so it has to be running by
    // then.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    hxtest::pointServicesAt(m_server.webBaseUrl(), m_server.brokerPort(), m_server.roomTopic());
    // A room that cannot be heard stops the run here, instead of showing up later as missing
    // signals.
    QVERIFY(roomIsHeard());
}

void tst_HxLuckyDrawBackend::init()
{
    // Runs before each data row too. The tests count requests exactly, such as one body per post
    // or six attempts, so none may be left from the row before.
    m_server.http().clearRequests();
}

void tst_HxLuckyDrawBackend::announcingBodies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariantList>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    // Whether the body is expected in the log: it is for start and end, but not for cancel.
    QTest::addColumn<bool>("logged");

    const QVariantList three {student("Ann", "u1"), student("Bo", "u2"), student("Cy", "u3")};
    const QJsonArray threePersons {Json {{"nickname", "Ann"}, {"uuid", "u1"}},
                                   Json {{"nickname", "Bo"}, {"uuid", "u2"}},
                                   Json {{"nickname", "Cy"}, {"uuid", "u3"}}};
    // JSON arrays compare in order, so this row also checks that the students keep the order of
    // the list.
    QTest::newRow("start, list order") << "start" << three << "api/v1/lottery_start"
                                       << Json {{"is_start", 1}, {"people", threePersons}} << true;
    QTest::newRow("start, no students") << "start" << QVariantList() << "api/v1/lottery_start"
                                        << Json {{"is_start", 1}, {"people", QJsonArray()}} << true;
    // Only "userName" and "userID" are read; missing ones are empty texts.
    QVariantMap extra = student("Dee", "u4");
    // A key that is not read, and so must not turn up in the body sent.
    extra.insert("avatar", "http://pictures/4.png");
    // The four winners lack the id, lack the name, carry an extra key and are no map at all. The
    // number 7 converts to an empty map and so still gives an entry, with two empty texts.
    QTest::newRow("end, missing keys")
        << "end" << QVariantList {student("Eve", QString()), student(QString(), "u9"), extra, QVariant(7)}
        << "api/v1/lottery_end"
        << Json {{"is_end", 1},
                 {"winners",
                  QJsonArray {
                      Json {{"nickname", "Eve"}, {"uuid", ""}}, Json {{"nickname", ""}, {"uuid", "u9"}},
                      Json {{"nickname", "Dee"}, {"uuid", "u4"}}, Json {{"nickname", ""}, {"uuid", ""}}}}}
        << true;
    QTest::newRow("cancel") << "cancel" << QVariantList() << "api/v1/lottery_cancel"
                            << Json {{"is_cancel", 1}} << false;
}

void tst_HxLuckyDrawBackend::announcingBodies()
{
    QFETCH(QString, operation);
    QFETCH(QVariantList, list);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(bool, logged);
    // A 200 of any shape: the outcome comes as a message.
    m_server.answer("POST", path, QJsonArray {"unexpected"});
    HxHttpHandler handler;
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    // The body is logged within the call itself, so the capture has to exist before the call.
    HxTestLogCapture log;
    if (operation == "start")
        handler.startLuckyDraw(list);
    else if (operation == "end")
        handler.endLuckyDraw(list);
    else
        handler.cancelLuckyDraw();
    // The request goes out asynchronously, so its arrival is waited for before the body is read.
    QTRY_COMPARE(m_server.bodies("POST", path).size(), 1);
    const Json received = m_server.bodies("POST", path).first();
    QCOMPARE(received, body);
    // The flags have to arrive as numbers: 1 and true are different types in JSON. The first half
    // of the condition passes over the two flags that this body does not have.
    for (const QString &flag : {"is_start", "is_end", "is_cancel"})
        QVERIFY(!received.contains(flag) || received.value(flag).isDouble());
    // A captured line starts with the message type and category. QJsonObject keeps its keys
    // sorted, so the compact text is the same however the body was put together.
    const QString line = "D default " + QJsonDocument(body).toJson(QJsonDocument::Compact);
    QCOMPARE(log.lines().contains(line), logged);
    // Gives a late failure time to show: a 200 with data of an unexpected shape must not emit
    // failed().
    QTest::qWait(200);
    QCOMPARE(failed.count(), 0);
}

void tst_HxLuckyDrawBackend::stateReply_data()
{
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QVariantList>("expected"); // empty: no signal at all

    QTest::newRow("nothing") << QJsonValue(Json()) << QVariantList {false, 0};
    // Only the length of the array counts, so two empty objects give round 2.
    QTest::newRow("open, two held") << QJsonValue(
        Json {{"active", true}, {"lottery", QJsonArray {Json(), Json()}}})
                                    << QVariantList {true, 2};
    QTest::newRow("round object") << QJsonValue(Json {{"active", false}, {"lottery", Json {{"round", 3}}}})
                                  << QVariantList {false, 3};
    // The id is not taken for a round, so the 3 is ignored and the round stays 0.
    QTest::newRow("object without round")
        << QJsonValue(Json {{"lottery", Json {{"id", 3}}}}) << QVariantList {false, 0};
    // toBool() does not convert texts, so "yes" gives the default, false.
    QTest::newRow("active not a bool") << QJsonValue(Json {{"active", "yes"}}) << QVariantList {false, 0};
    // An array is turned down before the reply's handler runs: there is a log line, but neither
    // signal.
    QTest::newRow("array data") << QJsonValue(QJsonArray {1}) << QVariantList();
}

void tst_HxLuckyDrawBackend::stateReply()
{
    QFETCH(QJsonValue, data);
    QFETCH(QVariantList, expected);
    m_server.answer("GET", "api/v1/lottery", data);
    HxHttpHandler handler;
    QSignalSpy succeeded(&handler, &HxHttpHandler::getLuckyDrawSuccessed);
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    HxTestLogCapture log;
    handler.getLuckyDraw();
    QVERIFY(m_server.http().waitForRequests(1));
    QCOMPARE(m_server.http().lastRequest().method, QByteArray("GET"));
    if (expected.isEmpty()) {
        // With no signal to wait for, the log line is what tells that the reply has been dealt
        // with.
        QTRY_COMPARE(log.count("httpGet api/v1/lottery data is not object"), 1);
        QCOMPARE(succeeded.count(), 0);
    } else {
        QTRY_COMPARE(succeeded.count(), 1);
        // The recorded arguments are isEnd and round, in that order, as in the expected list.
        QCOMPARE(succeeded.first(), expected);
    }
    QCOMPARE(failed.count(), 0);
}

void tst_HxLuckyDrawBackend::history_data()
{
    QTest::addColumn<QJsonArray>("records");
    QTest::addColumn<QList<QStringList>>("rounds");

    // Record c follows a in the reply and so stands before it in round 1; the record of round 2
    // between them makes no difference.
    QTest::newRow("newest first within a round")
        << QJsonArray {Json {{"round", 1}, {"nickname", "a"}, {"uuid", "1"}},
                       Json {{"round", 2}, {"nickname", "b"}, {"uuid", "2"}},
                       Json {{"round", 1}, {"nickname", "c"}, {"uuid", "3"}}}
        << QList<QStringList> {{"c/3", "a/1"}, {"b/2"}};
    // More rounds than records: each round that occurs is shown.
    QTest::newRow("rounds numbered above the count")
        << QJsonArray {Json {{"round", 4}, {"nickname", "d"}}, Json {{"round", 3}, {"nickname", "c"}},
                       Json {{"round", 5}, {"nickname", "e"}}}
        << QList<QStringList> {{"c/"}, {"d/"}, {"e/"}};
    // Six elements, one shown: x has no round, y has round 0, z a negative one, and "w" and 5 are
    // no objects. The last has no nickname, which leaves the text before the slash empty.
    QTest::newRow("no round, bad rounds, not objects") << QJsonArray {Json {{"nickname", "x"}},
                                                                      Json {{"round", 0}, {"nickname", "y"}},
                                                                      Json {{"round", -2}, {"nickname", "z"}},
                                                                      "w",
                                                                      5,
                                                                      Json {{"round", 1}, {"uuid", "u"}}}
                                                       << QList<QStringList> {{"/u"}};
    QTest::newRow("empty") << QJsonArray() << QList<QStringList>();
}

void tst_HxLuckyDrawBackend::history()
{
    QFETCH(QJsonArray, records);
    QFETCH(QList<QStringList>, rounds);
    m_server.answer("GET", "api/v1/lottery_list", records);
    // Made before the request, because the reply looks up HxKernel::current() when it arrives.
    HxKernel kernel;
    // What an earlier history left goes.
    kernel.logDataHandlerList()->fill({QVariantList {student("old", "o")}});
    HxHttpHandler handler;
    QSignalSpy succeeded(&handler, &HxHttpHandler::getLogDataSuccessed);
    handler.getLogData();
    QTRY_COMPARE(succeeded.count(), 1);
    HxListModel<HxLogDataHandler> *list = kernel.logDataHandlerList()->list();
    QList<QStringList> shown;
    for (int row = 0; row < list->size(); ++row)
        shown << winnersOf(list->at(row));
    QCOMPARE(shown, rounds);
    // Checks the row count through the model that QML gets, besides the typed list read above.
    QCOMPARE(kernel.logDataHandlerList()->logDataHandlers()->rowCount(), rounds.size());
}

// A reply of the wrong type leaves the earlier history in place, because the list is cleared only
// inside the handler that runs for an array.
void tst_HxLuckyDrawBackend::historyOfWrongType()
{
    m_server.answer("GET", "api/v1/lottery_list", Json {{"round", 1}});
    HxKernel kernel;
    kernel.logDataHandlerList()->fill({QVariantList {student("kept", "k")}});
    HxHttpHandler handler;
    QSignalSpy succeeded(&handler, &HxHttpHandler::getLogDataSuccessed);
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    HxTestLogCapture log;
    handler.getLogData();
    QTRY_COMPARE(log.count("D default httpGet api/v1/lottery_list data is not array"), 1);
    // The log line shows that the reply was handled; the wait then gives a stray signal time to
    // come.
    QTest::qWait(100);
    QCOMPARE(succeeded.count() + failed.count(), 0);
    QCOMPARE(kernel.logDataHandlerList()->list()->size(), 1);
}

// All five requests are expected to fail alike, so the rows differ only in the call, the method
// and the path.
void tst_HxLuckyDrawBackend::failedAfterRetries_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("start") << "start" << QByteArray("POST") << "api/v1/lottery_start";
    QTest::newRow("end") << "end" << QByteArray("POST") << "api/v1/lottery_end";
    QTest::newRow("cancel") << "cancel" << QByteArray("POST") << "api/v1/lottery_cancel";
    QTest::newRow("state") << "state" << QByteArray("GET") << "api/v1/lottery";
    QTest::newRow("history") << "history" << QByteArray("GET") << "api/v1/lottery_list";
}

void tst_HxLuckyDrawBackend::failedAfterRetries()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // Each attempt gets the same error answer, so the retries run out and the failure is reported.
    m_server.answer(method, path, m_server.envelope(Json(), 500, "busy"));
    HxHttpHandler handler;
    QSignalSpy failed(&handler, &HxHttpHandler::failed);
    HxTestLogCapture log;
    if (operation == "start")
        handler.startLuckyDraw({student("Ann", "u1")});
    else if (operation == "end")
        handler.endLuckyDraw({student("Ann", "u1")});
    else if (operation == "cancel")
        handler.cancelLuckyDraw();
    else if (operation == "state")
        handler.getLuckyDraw();
    else
        handler.getLogData();
    // Allows more than the usual five seconds of QTRY_COMPARE, as failed() comes only after the
    // last retry.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    // The core library's attempts: one and five retries, then one failure.
    QCOMPARE(m_server.http().requestCount(method, "/" + path), 6);
    const QString verb = method == "POST" ? "httpPost " : "httpGet ";
    // One line for the request as a whole, not one for each of the six attempts.
    QCOMPARE(log.count("D default " + verb + path + " failed: 500"), 1);
    // Leaves time for a second failed(), which must not come.
    QTest::qWait(100);
    QCOMPARE(failed.count(), 1);
}

void tst_HxLuckyDrawBackend::endMessageFillsWinners()
{
    HxKernel kernel;
    // A winner from an earlier draw, which the message has to remove.
    kernel.logDataHandler()->fill({student("before", "b")});
    HxEndMessageInterface first;
    HxEndMessageInterface second;
    QCOMPARE(first.paths(), QStringList {"live/lottery_end"});
    QSignalSpy ended(&first, &HxEndMessageInterface::endSuccessed);
    QSignalSpy endedToo(&second, &HxEndMessageInterface::endSuccessed);
    // The text entry converts to an empty object and stays in the list as "/". The history differs
    // here: it drops entries that are no objects.
    m_server.publish("live/lottery_end",
                     Json {{"winners",
                            QJsonArray {Json {{"nickname", "Ann"}, {"uuid", "u1"}}, Json {{"uuid", "u2"}},
                                        "not an object", Json {{"nickname", "Cy"}}}}});
    QVERIFY(roomIsHeard());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(endedToo.count(), 1);
    // Both listeners refill the same list: once, not twice over.
    QCOMPARE(winnersOf(kernel.logDataHandler()), (QStringList {"Ann/u1", "/u2", "/", "Cy/"}));

    // A message without winners still ends the draw and empties the list. The next path merely
    // begins like the one listened to and must not match, so the count below is two and not three.
    m_server.publish("live/lottery_end", Json());
    m_server.publish("live/lottery_endx", Json {{"winners", QJsonArray {Json {{"nickname", "No"}}}}});
    QVERIFY(roomIsHeard());
    QCOMPARE(ended.count(), 2);
    QVERIFY(winnersOf(kernel.logDataHandler()).isEmpty());
}

void tst_HxLuckyDrawBackend::startAndCancelMessages()
{
    HxStartMessageInterface start;
    HxCancelMessageInterface cancel;
    QCOMPARE(start.paths(), QStringList {"live/lottery_start"});
    QCOMPARE(cancel.paths(), QStringList {"live/lottery_cancel"});
    // Both listeners have to be reachable through the HxMqttInterface type as well as their own.
    QVERIFY(qobject_cast<HxMqttInterface *>(&start) && qobject_cast<HxMqttInterface *>(&cancel));
    QSignalSpy started(&start, &HxStartMessageInterface::startSuccessed);
    QSignalSpy cancelled(&cancel, &HxCancelMessageInterface::cancelSuccessed);
    m_server.publish("live/lottery_start", Json());
    // The listener has no handler and the message names no sender, so this cancel is heard without
    // any request before it.
    m_server.publish("live/lottery_cancel", Json {{"is_cancel", 1}});
    // Paths are compared with case: the capital L makes this another path, so the cancel count
    // stays 1.
    m_server.publish("live/Lottery_cancel", Json());
    QVERIFY(roomIsHeard());
    QCOMPARE(started.count(), 1);
    QCOMPARE(cancelled.count(), 1);
}

void tst_HxLuckyDrawBackend::onlyTheOwnCancelIsConfirmed()
{
    // The page's handler saw an open draw among three and cancels it.
    m_server.answer("GET", "api/v1/lottery", Json {{"active", true}, {"lottery", QJsonArray {1, 2, 3}}});
    m_server.answer("POST", "api/v1/lottery_cancel", Json());
    // The messages below carry this id, another one or none as their "uuid", which decides whether
    // the sender is accepted.
    HxWebService::instance()->setUserid(QStringLiteral("teacher-1"));
    HxHttpHandler handler;
    HxCancelMessageInterface cancel;
    QCOMPARE(cancel.handler(), nullptr);
    cancel.setHandler(&handler);
    QCOMPARE(cancel.handler(), &handler);
    QSignalSpy cancelled(&cancel, &HxCancelMessageInterface::cancelSuccessed);
    QSignalSpy stateKnown(&handler, &HxHttpHandler::getLuckyDrawSuccessed);
    handler.getLuckyDraw();
    // The state answer has to be in before the cancel: its three entries make the round 3, which
    // cancelLuckyDraw() then notes as the cancelled one.
    QTRY_COMPARE(stateKnown.count(), 1);

    // Before the page has asked for any cancel, nobody's counts.
    m_server.publish("live/lottery_cancel", Json {{"is_cancel", 1}});
    QVERIFY(roomIsHeard());
    QCOMPARE(cancelled.count(), 0);

    handler.cancelLuckyDraw();
    // Two requests in all, the state query and the cancel. The handler awaits the confirmation
    // from the call on; this only makes sure the post has reached the server.
    QVERIFY(m_server.http().waitForRequests(2));
    // The heard values are running totals, so the last row repeats 1 for a message that adds
    // nothing. The first message names no round, so takeCancelConfirmation() alone would accept it
    // and use up the awaited cancel. That the fourth is still heard shows that the sender is
    // checked before the handler is asked.
    const struct
    {
        Json data;
        int heard;
    } messages[] = {
        {Json {{"is_cancel", 1}, {"uuid", "student-7"}}, 0}, // a student's, or another teacher's
        {Json {{"is_cancel", 1}, {"uuid", "teacher-1"}, {"round", 2}}, 0}, // an earlier round
        {Json {{"is_cancel", 1}, {"round", "3"}}, 0}, // a round that is no number
        {Json {{"is_cancel", 1}, {"uuid", "teacher-1"}, {"round", 3}}, 1}, // the one asked for
        {Json {{"is_cancel", 1}, {"uuid", "teacher-1"}, {"round", 3}}, 1}, // heard once only
    };
    for (const auto &message : messages) {
        m_server.publish("live/lottery_cancel", message.data);
        // Each message is let through before the next is sent, so that a wrong count points to the
        // message that caused it.
        QVERIFY(roomIsHeard());
        QCOMPARE(cancelled.count(), message.heard);
    }

    // A server that names neither confirms the cancel asked for, once.
    handler.cancelLuckyDraw();
    // Without a round there is nothing to compare, so the first message confirms the second
    // cancel. The other finds none awaited, and the total goes from 1 to 2.
    m_server.publish("live/lottery_cancel", Json {{"is_cancel", 1}});
    m_server.publish("live/lottery_cancel", Json {{"is_cancel", 1}});
    QVERIFY(roomIsHeard());
    QCOMPARE(cancelled.count(), 2);

    // Without a handler the sender is still checked.
    cancel.setHandler(nullptr);
    // The other sender's message is ignored and the own one counts, with no cancel asked for: the
    // total goes from 2 to 3.
    m_server.publish("live/lottery_cancel", Json {{"uuid", "student-7"}});
    m_server.publish("live/lottery_cancel", Json {{"uuid", "teacher-1"}});
    QVERIFY(roomIsHeard());
    QCOMPARE(cancelled.count(), 3);
}

void tst_HxLuckyDrawBackend::kernel()
{
    // Holds because the other tests keep their kernels on the stack, so each is gone when its test
    // ends.
    QCOMPARE(HxKernel::current(), nullptr);
    // On the heap, so that it can be deleted while the newer kernel is alive.
    auto *older = new HxKernel;
    {
        HxKernel newer;
        QCOMPARE(HxKernel::current(), &newer);
        delete older;
        QCOMPARE(HxKernel::current(), &newer);

        QSignalSpy changed(&newer, &HxKernel::studentListChanged);
        const QVariantList list {student("Ann", "u1"), student("Bo", "u2")};
        newer.setStudentList(list);
        // The same list shares its data with the stored one, while the next call passes an equal
        // list built anew. Neither is a change, so the three calls give one signal.
        newer.setStudentList(list);
        newer.setStudentList(QVariantList {student("Ann", "u1"), student("Bo", "u2")});
        QCOMPARE(changed.count(), 1);
        newer.setStudentList({student("Ann", "u1")});
        QCOMPARE(changed.count(), 2);

        // clear() forgets the latest winners only.
        newer.logDataHandler()->fill(list);
        newer.logDataHandlerList()->fill({list, list});
        // A QPointer becomes null when its object is deleted, so it shows that clear() deletes the
        // items at once and does not just take them out of the list.
        QPointer<HxLogData> winner = newer.logDataHandler()->list()->at(0);
        newer.clear();
        QCOMPARE(newer.logDataHandler()->list()->size(), 0);
        QVERIFY(!winner);
        QCOMPARE(newer.logDataHandlerList()->list()->size(), 2);
    }
    // The newer kernel was the current one, so its end resets the pointer to null.
    QCOMPARE(HxKernel::current(), nullptr);
}

// The back-end is tested without a window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_HxLuckyDrawBackend)
#include "tst_hxluckydrawbackend.moc"
